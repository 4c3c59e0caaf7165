// What a request to the helper is, and the message keys of its notice's
// first line ("<what happened> · <file>"), for the content script, which
// shows the first state at once, and the background (rules/feedback.js),
// which words the rest.
//
// A plain script, as content scripts cannot be modules: it puts its names
// on the global object of whoever loads it.
"use strict";
(() => {
  if (globalThis.docbridgeNoticeTitles) return;

  // What goes to the helper for a link (shared/link.js fileLinkFor's
  // target), and whether the user asked to see it in its folder: a folder
  // opens, an Office document opens unless shown, and any other file is only
  // ever shown in its folder.
  const requestKind = (target, show = false) =>
    (target.kind === "folder" ? "folder" : target.kind === "office" && !show ? "office" : "show");

  // The first line's message key for each kind of request and each state.
  const headings = Object.freeze({
    office: Object.freeze({ pending: "noticeStarting", success: "noticeStarted", still: "noticeStillStarting", failed: "noticeNotOpened" }),
    folder: Object.freeze({ pending: "noticeOpeningFolder", success: "noticeFolderOpened", still: "noticeStillOpening", failed: "noticeFolderNotOpened" }),
    show: Object.freeze({ pending: "noticeShowing", success: "noticeShown", still: "noticeStillOpening", failed: "noticeNotShown" }),
  });

  globalThis.docbridgeNoticeTitles = Object.freeze({ requestKind, headings });
})();
