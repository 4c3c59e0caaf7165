// Runs in every frame of an enabled site (registered by the background after
// link.js, text_path.js, notice.js and, where it is on, chip.js). One listener on the window, in the capture phase,
// sees every click: no work per link, and links added later work as well.
// A click on a link to a file or a folder (an Office document opens, a
// folder opens, any other file is shown in its folder) is handed to the background, which decides whether
// this frame and the page around it may open links, and asks the desktop
// helper; the notice tells the user at once and then what happened. Nothing
// is decided here that a page could take advantage of: the page can hide or
// imitate the notice, which only reports.
"use strict";
(() => {
  if (globalThis.docbridgeContent) return;
  globalThis.docbridgeContent = true;

  const api = globalThis.browser ?? globalThis.chrome;
  const { fileLinkFor, linkTarget } = globalThis.docbridgeLink;
  const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);
  const { pathIn } = globalThis.docbridgeTextPath ?? {};
  const notice = globalThis.docbridgeNotice;

  // The link a click or a context menu landed on, through shadow roots too.
  function linkOf(event) {
    for (const node of event.composedPath()) {
      if (node.nodeType === Node.ELEMENT_NODE && node.matches("a[href], area[href]")) return node;
    }
    return null;
  }

  // The URL the page wrote: the attribute (Firefox's href property drops the
  // server of file://server/...), resolved against the page's own address
  // as the background resolves it: a <base href="file://..."> that markup
  // put into the page turns no relative link into a file link.
  const targetOf = (href) => fileLinkFor(linkTarget(href, location.href));

  // The frames around this one, for the background's check, read here where
  // the page cannot change them: how many frames up the top-level page is,
  // and their origins, parent first, where the browser lists them
  // (https://developer.mozilla.org/en-US/docs/Web/API/Location/ancestorOrigins;
  // older Firefox releases do not: null).
  function frames() {
    let depth = 0;
    for (let frame = window; frame !== frame.parent; frame = frame.parent) depth += 1;
    const listed = location.ancestorOrigins;
    return { depth, ancestors: listed ? Array.from(listed) : null };
  }

  // What the notice says at once: which application, or the folder.
  function pendingTitle(target, show) {
    if (target.kind === "folder") return getMessage("openingFolder");
    if (target.kind === "file" || show) return getMessage("showingInFolder");
    return getMessage("opening", [getMessage(`app_${target.application}`)]);
  }

  // target: link.js fileLinkFor's; show: the user asked to see it in its folder.
  function open(target, href, show = false) {
    notice.show({ tone: "pending", title: pendingTitle(target, show), detail: target.fileName });
    api.runtime.sendMessage({ type: "open-link", href, frames: frames(), ...(show ? { show } : {}) }).then(
      (feedback) => {
        // Refused (the site was switched off, or the page around this frame
        // is not enabled): nothing happened, and nothing stays on the page.
        if (feedback?.refused) notice.hide();
        else notice.show(feedback && !feedback.failed ? withShowAction(feedback, target, href, show) : failure());
      },
      () => notice.show(failure()));
  }

  // A document that opened can be shown in its folder too, from the notice.
  function withShowAction(feedback, target, href, show) {
    if (feedback.outcome !== "success" || target.kind !== "office" || show) return feedback;
    return { ...feedback, action: { name: "show-folder", label: getMessage("noticeShowInFolder"), run: () => open(target, href, true) } };
  }

  // The background did not answer: the extension was updated or reloaded
  // since this page loaded.
  const failure = () => ({
    outcome: "extension-error", tone: "error",
    title: getMessage("extensionError"), detail: getMessage("extensionErrorDetail"),
  });

  // A primary click without modifier keys, or Enter on a focused link (which
  // browsers deliver as a click). Only what the user did counts: a page
  // script's click() or dispatched event is not trusted.
  window.addEventListener("click", (event) => {
    if (!event.isTrusted || event.button !== 0) return;
    if (event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return;
    const link = linkOf(event);
    if (!link) return;
    const href = link.getAttribute("href");
    const target = targetOf(href);
    if (!target) return;
    event.preventDefault();
    open(target, href);
  }, true);

  // The context menu's click arrives in the background with the browser's
  // idea of the link; the attribute is the page's own, so it is kept here.
  let contextLink = null;
  window.addEventListener("contextmenu", (event) => {
    contextLink = event.isTrusted ? linkOf(event) : null;
  }, true);

  // A path written in the page's text (\\fs01\share\plan.docx, S:\plan.docx,
  // file://...) goes to the background as it was written, as a link's
  // attribute does: the same message, so the same checks.
  function openPath(path) {
    const target = targetOf(path);
    if (target) open(target, path);
  }
  globalThis.docbridgeChip?.watch(openPath);

  api.runtime.onMessage.addListener((message, sender, sendResponse) => {
    if (sender.id !== api.runtime.id) return false;
    if (message?.type === "open-context-path") {
      // The frame's own selection first: the browser's selectionText may be
      // shortened.
      const path = pathIn?.(window.getSelection?.()?.toString()) ?? pathIn?.(message.selectionText);
      const target = path ? targetOf(path) : null;
      if (target) open(target, path);
      else notice.show({ outcome: "not-a-path", tone: "error", title: getMessage("menuNotPath"), detail: "" });
      sendResponse(true);
      return false;
    }
    if (message?.type !== "open-context-link") return false;
    const href = contextLink ? contextLink.getAttribute("href") : message.linkUrl;
    const target = targetOf(href);
    const show = message.show === true;
    if (target && (show || target.kind === "office")) open(target, href, show);
    else if (show) notice.show({ outcome: "not-a-file", tone: "error", title: getMessage("menuNotFile"), detail: "" });
    else notice.show({ outcome: "not-office", tone: "error", title: getMessage("menuNotOffice"), detail: "" });
    sendResponse(true);
    return false;
  });
})();
