// The small notice a page shows about a link: "Opening in Word…" at once,
// then what happened, with details for IT behind a click where there are
// any. It lives in a shadow root, so the page's styles do not reach it, and
// it is a live status region, so screen readers read it.
// Tests find it by its element, <zelvora-docbridge-notice>, and its attributes:
//   data-docbridge-notice = "pending" | "success" | "error"
//   data-outcome          = "opening" | an outcome of feedback.js
// and its action button (shown after a document opened) inside the shadow
// root by data-docbridge-action = "show-folder".
"use strict";
(() => {
  const api = globalThis.browser ?? globalThis.chrome;
  const hostId = "zelvora-docbridge-notice";
  // Success goes away by itself; anything the user has to act on stays.
  const successShownFor = 8000;

  const style = `
    :host { all: initial; position: fixed; inset-inline-end: 16px; inset-block-end: 16px;
            z-index: 2147483647; max-width: min(28rem, calc(100vw - 32px)); }
    .box { display: flex; gap: 12px; align-items: flex-start; padding: 12px 14px;
           border-radius: 8px; box-shadow: 0 4px 16px rgb(0 0 0 / 25%);
           font: 14px/1.4 system-ui, sans-serif; color: #fff; background: #1f3b5c; }
    .box[data-tone="success"] { background: #1d5e34; }
    .box[data-tone="error"] { background: #8a1c1c; }
    .text { flex: 1; overflow-wrap: anywhere; }
    .title { font-weight: 600; }
    .detail:empty { display: none; }
    .detail { margin-top: 4px; user-select: text; }
    .for-it { margin-top: 6px; font-size: 13px; }
    .for-it summary { cursor: pointer; }
    .for-it summary:focus-visible { outline: 2px solid #fff; border-radius: 2px; }
    .for-it p { margin: 4px 0 0; user-select: text; }
    button { all: unset; cursor: pointer; padding: 0 4px; font-size: 18px; line-height: 1; color: inherit; }
    button:focus-visible { outline: 2px solid #fff; border-radius: 2px; }
    .action { display: inline-block; margin-top: 8px; padding: 4px 10px; font-size: 14px;
              border: 1px solid #fff; border-radius: 4px; }
    .action[hidden] { display: none; }
  `;

  let host = null;
  let parts = null;
  let hideTimer = 0;
  let runAction = null;

  function build() {
    host = document.createElement(hostId);
    host.id = hostId;
    const root = host.attachShadow({ mode: "open" });
    const sheet = document.createElement("style");
    sheet.textContent = style;
    const box = document.createElement("div");
    box.className = "box";
    box.setAttribute("role", "status");
    box.setAttribute("aria-live", "polite");
    box.setAttribute("aria-label", api.i18n.getMessage("extensionName"));
    const text = document.createElement("div");
    text.className = "text";
    const title = document.createElement("div");
    title.className = "title";
    const detail = document.createElement("div");
    detail.className = "detail";
    // Details for IT: a native disclosure, so a click or Enter opens it.
    const forIt = document.createElement("details");
    forIt.className = "for-it";
    const summary = document.createElement("summary");
    summary.textContent = api.i18n.getMessage("noticeForIt");
    const forItText = document.createElement("p");
    forIt.append(summary, forItText);
    // Acts on the user's own click alone: the page can click() it too.
    const action = document.createElement("button");
    action.type = "button";
    action.className = "action";
    action.hidden = true;
    action.addEventListener("click", (event) => {
      if (event.isTrusted) runAction?.();
    });
    text.append(title, detail, action, forIt);
    const close = document.createElement("button");
    close.type = "button";
    close.textContent = "\u00d7";
    close.setAttribute("aria-label", api.i18n.getMessage("noticeClose"));
    close.addEventListener("click", hide);
    box.append(text, close);
    root.append(sheet, box);
    parts = { box, title, detail, forIt, forItText, action };
  }

  function hide() {
    clearTimeout(hideTimer);
    host?.remove();
  }

  // { tone: "pending" | "success" | "error", outcome?, title, detail, forIt?,
  //   action?: { name, label, run } }
  function show({ tone, outcome = "opening", title, detail, forIt, action }) {
    if (!host) build();
    clearTimeout(hideTimer);
    host.dataset.docbridgeNotice = tone;
    host.dataset.outcome = outcome;
    parts.box.dataset.tone = tone;
    parts.title.textContent = title;
    parts.detail.textContent = detail ?? "";
    parts.forItText.textContent = forIt ?? "";
    parts.forIt.hidden = !forIt;
    parts.forIt.open = false;
    runAction = action?.run ?? null;
    parts.action.hidden = !action;
    parts.action.textContent = action?.label ?? "";
    if (action) parts.action.dataset.docbridgeAction = action.name;
    else delete parts.action.dataset.docbridgeAction;
    if (!host.isConnected) document.documentElement.append(host);
    if (tone === "success") hideTimer = setTimeout(hide, successShownFor);
  }

  globalThis.docbridgeNotice = Object.freeze({ show, hide });
})();
