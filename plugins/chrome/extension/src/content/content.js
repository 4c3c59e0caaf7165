// Runs in every frame of an enabled site (registered by the background after
// the files rules/content_scripts.js lists; shared/browser_api.js says which
// global each defines). One listener on the window, in the capture phase,
// sees every click: no work per link, and links added later work as well.
// A click on a link to a file or a folder (an Office document opens, a
// folder opens, any other file is shown in its folder) is handed to the
// background, which decides whether this frame and the page around it may
// open links, and asks the desktop helper; a notice of its own for each
// request tells the user at once and then what happened, in the top frame
// (a frame's notices go there through the background). Nothing is decided
// here that a page could take advantage of: the page can hide or imitate the
// notice, which only reports, and what its buttons ask the background
// checks as it checks a click.
"use strict";
(() => {
  if (globalThis.docbridgeContent) return;
  globalThis.docbridgeContent = true;

  const api = globalThis.docbridgeApi;
  const { fileLinkFor, linkTarget } = globalThis.docbridgeLink;
  const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);
  const { pathIn } = globalThis.docbridgeTextPath ?? {};
  const notice = globalThis.docbridgeNotice;
  const messages = globalThis.docbridgeMessages;
  const { requestKind, headings } = globalThis.docbridgeNoticeTitles;
  const isTop = window === window.top;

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

  // A request's id, which names its notice: random, also on http pages,
  // where crypto.randomUUID is missing (it needs a secure context:
  // https://developer.mozilla.org/en-US/docs/Web/API/Crypto/randomUUID).
  const newRequestId = () => Array.from(crypto.getRandomValues(new Uint8Array(16)),
    (byte) => byte.toString(16).padStart(2, "0")).join("");

  const fileOf = (target) => target.fileName || getMessage("noticeNoName");

  // What the notice says at once: "Word is starting… · Plan Q3.docx".
  function pendingState(kind, application, file) {
    const title = kind === "office" ? getMessage(headings.office.pending, [getMessage(`app_${application}`), file])
      : getMessage(headings[kind].pending, [file]);
    return { tone: "pending", outcome: "opening", title, kind, file };
  }

  // The first line of a request that came to nothing.
  const failedTitle = (kind, file) => getMessage(headings[kind].failed, [file]);

  const actionLabels = { "show-folder": "noticeShowInFolder", retry: "noticeRetry", "copy-path": "noticeCopyPath", help: "noticeHelp" };

  // The background's feedback (rules/feedback.js renderFeedback) as the notice shows it.
  const stateOf = (feedback, kind, file) => ({
    tone: feedback.tone, outcome: feedback.outcome, title: feedback.title, detail: feedback.detail,
    contact: feedback.contact, forIt: feedback.forIt, kind, file,
    actions: (feedback.actions ?? []).filter((name) => name in actionLabels)
      .map((name) => ({ name, label: getMessage(actionLabels[name]) })),
  });

  // The background did not answer: the extension was updated or reloaded
  // since this page loaded; or it no longer knows the request.
  const failure = (kind, file, detailKey = "noticeExtensionError") => ({
    tone: "error", outcome: detailKey === "noticeGone" ? "gone" : "extension-error",
    title: failedTitle(kind, file), detail: getMessage(detailKey), kind, file,
  });

  // --- The notices, in the top frame ---------------------------------------

  // Each request's first state, which "Try again" shows again.
  const firstStates = new Map();

  // Shows `state` for request `id` in this frame's notice (null: it goes).
  function display(id, state) {
    if (!state) {
      notice.close(id);
      firstStates.delete(id);
      return;
    }
    if (!firstStates.has(id)) firstStates.set(id, state);
    notice.show(id, state);
  }

  // Here in the top frame; from a frame, in the top frame through the
  // background, or here where that fails.
  function tell(id, state) {
    if (isTop) display(id, state);
    else api.runtime.sendMessage({ type: messages.noticeRelay.type, request: id, state }).catch(() => display(id, state));
  }

  // target: link.js fileLinkFor's; show: the user asked to see it in its folder.
  function open(target, href, show = false) {
    const id = newRequestId();
    const kind = requestKind(target, show);
    const file = fileOf(target);
    tell(id, pendingState(kind, target.application, file));
    api.runtime.sendMessage({ type: messages.openLink.type, href, frames: frames(), request: id, ...(show ? { show } : {}) }).then(
      (feedback) => {
        // Refused (the site was switched off, or the page around this frame
        // is not enabled): nothing happened, and nothing stays on the page.
        if (feedback?.refused) tell(id, null);
        else tell(id, feedback && !feedback.failed ? stateOf(feedback, kind, file) : failure(kind, file));
      },
      () => tell(id, failure(kind, file)));
  }

  // A button of a notice: the background checks the page as for a click
  // and does what it allows for the request it knows by that id.
  async function act(id, name) {
    const state = notice.state(id);
    if (!state) return;
    const { kind, file } = state;
    const next = name === "show-folder" ? newRequestId() : null;
    const shownIn = next ?? id;
    if (name === "retry" && firstStates.has(id)) display(id, firstStates.get(id));
    if (next) display(next, pendingState("show", null, file));
    let answer = null;
    try {
      answer = await api.runtime.sendMessage({
        type: messages.noticeAction.type, request: id, action: name, frames: frames(), ...(next ? { next } : {}),
      });
    } catch {
      // The background is gone: below.
    }
    // Copy path and Get help leave the notice as it is; where the background
    // did not do what was asked, the live region says so.
    if (name === "copy-path" && typeof answer?.path === "string") {
      if (await notice.copy(answer.path)) notice.announce(getMessage("noticeCopied", [file]));
      return;
    }
    if (name === "copy-path" || name === "help") {
      if (!answer?.opened) notice.announce(getMessage("noticeGone"));
      return;
    }
    const shownKind = next ? "show" : kind;
    if (!answer || answer.refused || answer.failed) display(shownIn, failure(shownKind, file, answer ? "noticeGone" : undefined));
    else display(shownIn, stateOf(answer, shownKind, file));
  }

  if (isTop) notice.onAction((id, name) => { act(id, name); });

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

  // A menu's click on something that is not what it needs.
  const notApplicable = (outcome, key) => tell(newRequestId(), { tone: "error", outcome, title: getMessage(key) });

  api.runtime.onMessage.addListener((message, sender, sendResponse) => {
    if (sender.id !== api.runtime.id) return false;
    // A frame's notice, from the background, in the top frame.
    if (message?.type === messages.noticeShow.type && isTop && typeof message.request === "string") {
      display(message.request, message.state ?? null);
      return false;
    }
    if (message?.type === messages.openContextPath.type) {
      // The frame's own selection first: the browser's selectionText may be
      // shortened.
      const path = pathIn?.(window.getSelection?.()?.toString()) ?? pathIn?.(message.selectionText);
      const target = path ? targetOf(path) : null;
      if (target) open(target, path);
      else notApplicable("not-a-path", "menuNotPath");
      sendResponse(true);
      return false;
    }
    if (message?.type !== messages.openContextLink.type) return false;
    const href = contextLink ? contextLink.getAttribute("href") : message.linkUrl;
    const target = targetOf(href);
    const show = message.show === true;
    if (target && (show || target.kind === "office")) open(target, href, show);
    else if (show) notApplicable("not-a-file", "menuNotFile");
    else notApplicable("not-office", "menuNotOffice");
    sendResponse(true);
    return false;
  });
})();
