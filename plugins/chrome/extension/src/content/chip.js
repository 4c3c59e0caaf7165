// The Open chip: when the pointer rests on a path written in the page's
// text (text_path.js), a small button appears beside it; a click on it
// opens the path as a click on a link to it would. The page's text is only
// read, never wrapped or changed: the chip is an element of its own at the
// end of the document, in a shadow root as the notice is.
// Loaded only where the chip is on (the background leaves it out of the
// content script otherwise); content.js calls watch().
// Tests find it by its element, <zelvora-docbridge-chip>, and its attribute
//   data-docbridge-chip = the path as written
// while it is shown; the button inside its shadow root has
//   data-docbridge-action = "open-path".
"use strict";
(() => {
  const api = globalThis.docbridgeApi;
  const { pathAt } = globalThis.docbridgeTextPath;
  const hostId = "zelvora-docbridge-chip";
  // How long the pointer rests before the text under it is read.
  const restFor = 300;

  const style = `
    :host { all: initial; position: fixed; z-index: 2147483647; }
    button { all: unset; cursor: pointer; padding: 1px 8px; border-radius: 10px;
             font: 600 12px/18px system-ui, sans-serif; color: #fff; background: #1f3b5c;
             box-shadow: 0 1px 4px rgb(0 0 0 / 30%); white-space: nowrap; }
    button:hover { background: #2c5587; }
    button:focus-visible { outline: 2px solid #1f3b5c; outline-offset: 2px; }
  `;

  let host = null;
  let button = null;
  let shownPath = null;
  let openPath = null;

  function build() {
    host = document.createElement(hostId);
    const root = host.attachShadow({ mode: "open" });
    const sheet = document.createElement("style");
    sheet.textContent = style;
    button = document.createElement("button");
    button.type = "button";
    button.dataset.docbridgeAction = "open-path";
    button.textContent = api.i18n.getMessage("chipOpen");
    // Acts on the user's own click alone: the page can click() it too.
    button.addEventListener("click", (event) => {
      if (!event.isTrusted || shownPath === null) return;
      const path = shownPath;
      hide();
      openPath?.(path);
    });
    root.append(sheet, button);
  }

  function hide() {
    shownPath = null;
    host?.remove();
    window.removeEventListener("scroll", hide, true);
  }

  // Beside the end of the path's last line, kept inside the window.
  function show(path, rect) {
    if (!host) build();
    shownPath = path;
    host.dataset.docbridgeChip = path;
    button.title = api.i18n.getMessage("chipOpenTitle", [path]);
    button.setAttribute("aria-label", button.title);
    host.style.left = `${Math.max(0, Math.min(rect.right + 4, document.documentElement.clientWidth - 80))}px`;
    host.style.top = `${Math.max(0, rect.top + (rect.height - 20) / 2)}px`;
    if (!host.isConnected) document.documentElement.append(host);
    // The chip stays where it was put: scrolling takes it away.
    window.addEventListener("scroll", hide, { capture: true, passive: true });
  }

  // The text node and offset under a point: caretPositionFromPoint, or
  // caretRangeFromPoint where a browser has only that
  // (https://developer.mozilla.org/en-US/docs/Web/API/Document/caretPositionFromPoint,
  // https://developer.mozilla.org/en-US/docs/Web/API/Document/caretRangeFromPoint).
  function caretAt(x, y) {
    if (document.caretPositionFromPoint) {
      const position = document.caretPositionFromPoint(x, y);
      return position && { node: position.offsetNode, offset: position.offset };
    }
    const range = document.caretRangeFromPoint?.(x, y);
    return range && { node: range.startContainer, offset: range.startOffset };
  }

  // Text the user is writing is theirs: no chip in an input, a text area or
  // editable content (isContentEditable follows contenteditable down).
  function editable(element) {
    return !element || element.isContentEditable || element.closest("input, textarea, select") !== null;
  }

  // The path under the point, and where it is on the screen; null when the
  // point is not on one (the caret is the nearest position, which may be
  // beside the text: the path's own boxes must hold the point).
  function pathUnder(x, y) {
    const caret = caretAt(x, y);
    if (!caret || caret.node?.nodeType !== Node.TEXT_NODE || editable(caret.node.parentElement)) return null;
    const found = pathAt(caret.node.data, caret.offset);
    if (!found) return null;
    const range = document.createRange();
    range.setStart(caret.node, found.start);
    range.setEnd(caret.node, found.end);
    const rects = Array.from(range.getClientRects());
    if (!rects.some((r) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)) return null;
    return { path: found.path, rect: rects.at(-1) };
  }

  // One pointermove listener that only notes where the pointer is, and one
  // timer at a time: the text is read once the pointer has rested.
  function watch(onOpen) {
    openPath = onOpen;
    let x = 0;
    let y = 0;
    let movedAt = 0;
    let timer = 0;
    let overChip = false;
    const rested = () => {
      const still = performance.now() - movedAt;
      if (still < restFor) {
        timer = setTimeout(rested, restFor - still);
        return;
      }
      timer = 0;
      if (overChip) return;
      const under = pathUnder(x, y);
      if (!under) hide();
      else if (under.path !== shownPath || !host?.isConnected) show(under.path, under.rect);
    };
    window.addEventListener("pointermove", (event) => {
      if (event.pointerType === "touch") return;
      x = event.clientX;
      y = event.clientY;
      movedAt = performance.now();
      overChip = host !== null && event.composedPath().includes(host);
      if (!timer) timer = setTimeout(rested, restFor);
    }, { capture: true, passive: true });
    window.addEventListener("keydown", (event) => {
      if (event.key === "Escape") hide();
    }, true);
  }

  globalThis.docbridgeChip = Object.freeze({ watch, hide });
})();
