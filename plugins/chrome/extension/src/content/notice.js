// The notices a page shows about the links the user opened: one per request,
// "Word is starting… · Plan Q3.docx" at once, then in the same place what
// became of it. Several show as a small stack in a corner, newest last.
// Success and "still starting" go away by themselves (not while the pointer
// is over the stack or the focus is in it); errors stay until closed, with
// the × or Escape inside the notice. Nothing here takes the focus.
//
// It lives in a shadow root (open, so tests and axe-core can read it), so the
// page's styles do not reach it, in the top frame only (content.js sends a
// frame's notices there through the background). One live status region,
// made when the page has loaded and kept, so that a screen reader has it
// before its first text, reads each state once.
// The notice only shows and reports: whatever its buttons ask goes to the
// background, which decides; the page can hide or imitate it.
//
// Tests find it by its element, <zelvora-docbridge-notice>, which carries the
// state last shown while there is one:
//   data-docbridge-notice = "pending" | "success" | "error" | "info"
//   data-outcome          = "opening" | an outcome of feedback.js
//   data-request          = the id of its request
// and inside its shadow root one li[data-request] per request with the same
// two attributes, its buttons by data-docbridge-action = "show-folder" |
// "retry" | "copy-path" | "help", and the live region by role=status.
"use strict";
(() => {
  if (globalThis.docbridgeNotice) return;
  const api = globalThis.docbridgeApi;
  const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);
  const hostName = "zelvora-docbridge-notice";

  // How long a state stays before it goes, in ms; states not listed stay
  // until closed or replaced (a request on its way, an error: WCAG 2.2.1,
  // https://www.w3.org/WAI/WCAG22/Understanding/timing-adjustable).
  const lifetimes = { success: 8000, info: 8000, timeout: 30000 };
  const lifetimeOf = (state) => lifetimes[state.outcome] ?? lifetimes[state.tone] ?? null;
  // After the pointer or the focus left, a notice is given at least this long.
  const afterPause = 2000;
  // At most this many notices that go by themselves; the oldest goes first.
  const stackLimit = 4;

  // Light and dark; the system's colours where it forces its own
  // (https://developer.mozilla.org/en-US/docs/Web/CSS/@media/forced-colors);
  // movement only for those who did not ask for less
  // (https://developer.mozilla.org/en-US/docs/Web/CSS/@media/prefers-reduced-motion);
  // its width follows the viewport (a fixed box's 100 % is the viewport
  // less its scroll bar), so at 400 % zoom it reflows
  // (https://www.w3.org/WAI/WCAG22/Understanding/reflow). The z-index keeps it
  // above ordinary page content without a race to the highest value: a
  // page's own modal layer may cover it.
  const style = `
    :host { all: initial; position: fixed; inset-block-end: 12px; right: 12px; z-index: 10000;
            width: min(24rem, calc(100% - 24px)); color-scheme: light dark; }
    :host([data-side="left"]) { right: auto; left: 12px; }
    section { max-height: calc(100dvh - 24px); overflow-y: auto; }
    .live { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
    ol { list-style: none; margin: 0; padding: 0; display: flex; flex-direction: column; gap: 8px; }
    li { --accent: #0b5cad; display: flex; gap: 10px; align-items: flex-start; padding: 10px 8px 10px 12px;
         border: 1px solid #c4c7cc; border-inline-start: 5px solid var(--accent); border-radius: 8px;
         box-shadow: 0 4px 14px rgb(0 0 0 / 18%); background: #fff; color: #1b1d21;
         font: 14px/1.45 system-ui, sans-serif; overflow-wrap: anywhere; }
    li[data-docbridge-notice="success"] { --accent: #1d6b36; }
    li[data-docbridge-notice="error"] { --accent: #b3261e; }
    li[data-docbridge-notice="info"] { --accent: #5b5f66; }
    .icon { flex: none; width: 20px; height: 20px; border-radius: 50%; margin-top: 1px; background: var(--accent);
            color: #fff; font: 700 13px/20px system-ui, sans-serif; text-align: center; }
    .text { flex: 1; min-width: 0; }
    p { margin: 0; }
    .title { font-weight: 600; }
    .detail, .contact { margin-top: 2px; user-select: text; }
    [hidden] { display: none !important; }
    .actions { display: flex; flex-wrap: wrap; gap: 6px; margin-top: 6px; }
    button { font: inherit; color: inherit; cursor: pointer; }
    .actions button { padding: 3px 10px; border: 1px solid var(--accent); border-radius: 4px; background: transparent;
                      color: inherit; min-height: 28px; }
    .actions button:hover { background: rgb(0 0 0 / 6%); }
    .close { flex: none; width: 28px; height: 28px; padding: 0; border: 0; border-radius: 4px; background: transparent;
             font-size: 20px; line-height: 1; }
    .close:hover { background: rgb(0 0 0 / 8%); }
    button:focus-visible, summary:focus-visible { outline: 2px solid var(--accent); outline-offset: 2px; }
    details { margin-top: 6px; font-size: 13px; }
    summary { cursor: pointer; width: fit-content; }
    details p { margin-top: 4px; user-select: text; }
    code { display: block; margin-top: 2px; padding: 2px 4px; overflow-x: auto; white-space: pre; user-select: all;
           font: 12px/1.5 ui-monospace, monospace; border-radius: 3px; background: rgb(127 127 127 / 15%);
           scrollbar-width: thin; scrollbar-color: #8a8f98 transparent; }
    @media (prefers-color-scheme: dark) {
      li { --accent: #8ab4f8; background: #24272c; color: #eceef1; border-color: #4a4f57; }
      li[data-docbridge-notice="success"] { --accent: #7fcf95; }
      li[data-docbridge-notice="error"] { --accent: #f28b82; }
      li[data-docbridge-notice="info"] { --accent: #b6bac1; }
      .icon { color: #1b1d21; }
      code { scrollbar-color: #8d939c transparent; }
      .actions button:hover, .close:hover { background: rgb(255 255 255 / 10%); }
    }
    @media (forced-colors: active) {
      li { border-color: CanvasText; forced-color-adjust: auto; }
      .icon { border: 1px solid CanvasText; }
      .actions button, .close { border: 1px solid ButtonText; }
      button:focus-visible, summary:focus-visible { outline-color: Highlight; }
    }
    @media (prefers-reduced-motion: no-preference) {
      li { animation: arrive 160ms ease-out; }
      @keyframes arrive { from { opacity: 0; transform: translateY(8px); } }
    }
  `;
  const icons = { pending: "…", success: "✓", error: "!", info: "i" };

  let host = null;
  let live = null;
  let list = null;
  let onAction = () => {};
  // The requests shown: id -> { card, parts, state, timer, left, since }.
  const shown = new Map();
  let hovered = false;
  let focused = false;
  // What had the focus before it came into the stack, to give it back.
  let focusBefore = null;

  function element(name, className, text) {
    const made = document.createElement(name);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  // The element, its shadow root and the live region, made once and kept.
  function build() {
    host = document.createElement(hostName);
    const root = host.attachShadow({ mode: "open" });
    const sheet = element("style", "", style);
    const section = element("section");
    section.setAttribute("aria-label", getMessage("noticeRegion"));
    section.lang = getMessage("language");
    live = element("div", "live");
    live.setAttribute("role", "status");
    live.setAttribute("aria-live", "polite");
    list = element("ol");
    section.append(live, list);
    root.append(sheet, section);
    section.addEventListener("pointerenter", () => { hovered = true; pause(); });
    section.addEventListener("pointerleave", () => { hovered = false; resume(); });
    section.addEventListener("focusin", (event) => {
      if (!focused && event.relatedTarget && !section.contains(event.relatedTarget)) focusBefore = event.relatedTarget;
      focused = true;
      pause();
    });
    section.addEventListener("focusout", (event) => {
      if (event.relatedTarget && section.contains(event.relatedTarget)) return;
      focused = false;
      resume();
    });
    section.addEventListener("keydown", (event) => {
      if (event.key !== "Escape") return;
      const card = event.target.closest?.("li[data-request]");
      if (!card) return;
      event.stopPropagation();
      close(card.dataset.request);
    });
  }

  function ensure() {
    if (!host) build();
    if (!host.isConnected) document.documentElement.append(host);
  }

  // The corner that covers fewer of the page's own controls: bottom right
  // unless more of them are there than bottom left, looked at when the
  // first notice of a stack shows
  // (https://developer.mozilla.org/en-US/docs/Web/API/Document/elementFromPoint).
  const controls = "a[href], button, input, select, textarea, summary, label, [role=button], [role=link], [tabindex], [contenteditable=true]";
  function controlsUnder(left) {
    const width = Math.min(384, innerWidth - 24);
    const found = new Set();
    for (const dx of [0.1, 0.5, 0.9]) {
      for (const dy of [24, 64, 104]) {
        const x = left ? 12 + width * dx : innerWidth - 12 - width * dx;
        const under = document.elementFromPoint(x, innerHeight - dy);
        const control = under && under !== host ? under.closest(controls) : null;
        if (control) found.add(control);
      }
    }
    return found.size;
  }
  function place() {
    host.dataset.side = controlsUnder(false) > controlsUnder(true) ? "left" : "right";
  }

  // The live region reads each state once: the same text again is changed
  // by a no-break space, so that it is read again.
  function announce(text) {
    ensure();
    live.textContent = live.textContent === text ? `${text}\u00a0` : text;
  }

  function makeCard(id) {
    const card = element("li");
    card.dataset.request = id;
    const icon = element("span", "icon");
    icon.setAttribute("aria-hidden", "true");
    const text = element("div", "text");
    const parts = {
      icon, title: element("p", "title"), detail: element("p", "detail"), contact: element("p", "contact"),
      actions: element("div", "actions"), forIt: element("details"), forItText: element("p"),
    };
    parts.forIt.append(element("summary", "", getMessage("noticeForIt")), parts.forItText);
    text.append(parts.title, parts.detail, parts.contact, parts.actions, parts.forIt);
    const closeButton = element("button", "close", "\u00d7");
    closeButton.type = "button";
    closeButton.setAttribute("aria-label", getMessage("noticeClose"));
    closeButton.addEventListener("click", () => close(id));
    card.append(icon, text, closeButton);
    return { card, parts };
  }

  function fill({ card, parts }, id, state) {
    card.dataset.docbridgeNotice = state.tone;
    card.dataset.outcome = state.outcome;
    parts.icon.textContent = icons[state.tone] ?? "";
    parts.title.textContent = state.title;
    for (const name of ["detail", "contact"]) {
      parts[name].textContent = state[name] ?? "";
      parts[name].hidden = !state[name];
    }
    parts.forItText.replaceChildren(...withCommand(state.forIt ?? ""));
    parts.forIt.hidden = !state.forIt;
    parts.forIt.open = false;
    parts.actions.replaceChildren(...(state.actions ?? []).map(({ name, label }) => {
      const button = element("button", "", label);
      button.type = "button";
      button.dataset.docbridgeAction = name;
      // The user's own click alone: the page can click() it too.
      button.addEventListener("click", (event) => {
        if (event.isTrusted) onAction(id, name);
      });
      return button;
    }));
    parts.actions.hidden = !state.actions?.length;
  }

  // The details for IT with their command on a line of its own, never
  // broken, and selected as a whole with one click; where it is wider than
  // the notice it scrolls, and so takes the focus for the keyboard
  // (axe-core scrollable-region-focusable; https://www.w3.org/WAI/WCAG22/Understanding/keyboard.html).
  const command = "zelvora-docbridge-install ";
  function withCommand(text) {
    const at = text.indexOf(command);
    if (at === -1) return [text];
    const code = element("code", "", text.slice(at));
    code.tabIndex = 0;
    return [text.slice(0, at), code];
  }

  // The host shows the state last shown, and its request, for tests;
  // nothing when none is.
  function mark(entry) {
    if (entry) {
      host.dataset.docbridgeNotice = entry.state.tone;
      host.dataset.outcome = entry.state.outcome;
      host.dataset.request = entry.card.dataset.request;
    } else {
      delete host.dataset.docbridgeNotice;
      delete host.dataset.outcome;
      delete host.dataset.request;
    }
  }

  const paused = () => hovered || focused;

  function startTimer(id, entry) {
    entry.since = Date.now();
    entry.timer = setTimeout(() => close(id), entry.left);
  }

  function pause() {
    for (const entry of shown.values()) {
      if (!entry.timer) continue;
      clearTimeout(entry.timer);
      entry.timer = 0;
      entry.left -= Date.now() - entry.since;
    }
  }

  function resume() {
    if (paused()) return;
    for (const [id, entry] of shown) {
      if (entry.left === null || entry.timer) continue;
      entry.left = Math.max(entry.left, afterPause);
      startTimer(id, entry);
    }
  }

  // state: { tone, outcome, title, detail?, contact?, forIt?, actions?: [{ name, label }] }
  // shown for the request `id`, in its notice or in a new one at the end.
  function show(id, state) {
    ensure();
    let entry = shown.get(id);
    if (!entry) {
      if (!shown.size) place();
      trim();
      entry = { ...makeCard(id), timer: 0, left: null, since: 0 };
      shown.set(id, entry);
      list.append(entry.card);
    }
    clearTimeout(entry.timer);
    entry.timer = 0;
    entry.state = state;
    entry.left = lifetimeOf(state);
    fill(entry, id, state);
    mark(entry);
    if (entry.left !== null && !paused()) startTimer(id, entry);
    announce([state.title, state.detail].filter(Boolean).join(". "));
  }

  // Before a notice is added beyond the limit, the oldest that would go by
  // itself goes now.
  function trim() {
    const going = [...shown].filter(([, entry]) => entry.left !== null);
    if (going.length >= stackLimit) close(going[0][0]);
  }

  // The notice of request `id` goes. Where the focus was in it, it goes back
  // where it was before it came into the stack.
  function close(id) {
    const entry = shown.get(id);
    if (!entry) return;
    const hadFocus = entry.card.contains(host.shadowRoot.activeElement);
    clearTimeout(entry.timer);
    shown.delete(id);
    entry.card.remove();
    mark([...shown.values()].at(-1));
    // An empty stack is under no pointer, though the browser may say so only
    // when the pointer moves again.
    if (!shown.size) hovered = false;
    if (!hadFocus) return;
    focused = false;
    if (focusBefore?.isConnected) focusBefore.focus({ preventScroll: true });
    focusBefore = null;
    resume();
  }

  // Text on the clipboard, at the user's click on a notice's button: the
  // Clipboard API where the page is a secure context, else the copy command
  // on a text field of the notice's own, selected for the moment, after
  // which the focus is where it was
  // (https://developer.mozilla.org/en-US/docs/Web/API/Clipboard/writeText,
  // https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Interact_with_the_clipboard).
  async function copy(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      ensure();
      const before = host.shadowRoot.activeElement;
      const field = element("textarea", "live");
      field.value = text;
      field.setAttribute("aria-hidden", "true");
      list.after(field);
      field.select();
      const copied = document.execCommand("copy");
      field.remove();
      before?.focus({ preventScroll: true });
      return copied;
    }
  }

  // The live region is there before the first text: made once the page has
  // its body, in the top frame alone.
  if (window === window.top) {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", ensure, { once: true });
    else ensure();
  }

  globalThis.docbridgeNotice = Object.freeze({
    show, close, announce, copy,
    has: (id) => shown.has(id),
    state: (id) => shown.get(id)?.state ?? null,
    // fn(id, name): a button of a notice was clicked.
    onAction(fn) { onAction = fn; },
  });
})();
