// Who sent a runtime message and whether the background does what it asks,
// from what the browser says about the sender
// (runtime.MessageSender:
// https://developer.chrome.com/docs/extensions/reference/api/runtime#type-MessageSender,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/MessageSender).
// Pure functions: the background passes in what they need.
import "../shared/messages.js";
import { siteCovers, siteOfUrl } from "./sites.js";

// The one table of messages and who may send each (shared/messages.js).
export const messages = globalThis.docbridgeMessages;

// Whether a message comes from one of this extension's own pages (the
// popup, the options page, the background): its id, and a URL inside the
// extension, which no content script has (theirs is the page's).
export function fromExtensionPage(sender, extensionId, extensionUrl) {
  return sender?.id === extensionId && typeof sender.url === "string" && sender.url.startsWith(extensionUrl);
}

// Whether `sender` is one of a message's senders (shared/messages.js):
// where: { extensionId, extensionUrl: runtime.getURL(""), questionUrl: the
// question window's address }. A content script is this extension's and in
// a tab, with a page's address, never the extension's own.
export function senderIs(kind, sender, { extensionId, extensionUrl, questionUrl }) {
  const content = sender?.id === extensionId && Boolean(sender.tab) && !fromExtensionPage(sender, extensionId, extensionUrl);
  switch (kind) {
    case "content": return content;
    case "frame": return content && Number.isInteger(sender.frameId) && sender.frameId > 0;
    case "page": return fromExtensionPage(sender, extensionId, extensionUrl);
    case "question": return fromExtensionPage(sender, extensionId, questionUrl);
    default: return false;
  }
}

// "on" when a URL or an origin is on one of `sites`, "off" when it is on
// another http(s) site, "unknown" for an opaque origin ("null"), anything
// else and nothing.
function standing(address, sites) {
  const site = typeof address === "string" ? siteOfUrl(address) : null;
  if (!site) return "unknown";
  return sites.some((listed) => siteCovers(listed, site)) ? "on" : "off";
}

// Why a click that a content script reports may not open its link, or null
// when it may. The frame it came from, the tab's top-level page and every
// frame between them must be on a site enabled now (`sites`, read afresh
// for each click, so a site switched off stops at once in open tabs too);
// whatever is unknown refuses.
//   sender.origin    the frame's origin, which names what about:blank
//                    frames inherit and is "null" for sandboxed ones;
//   sender.tab.url   the top-level page, given only where the extension has
//                    host access to it
//                    (https://developer.chrome.com/docs/extensions/reference/api/tabs#type-Tab,
//                    https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/tabs/Tab);
//   frames           what the sending frame's content script read in its own
//                    world, where the page cannot change it: `depth`, how
//                    many frames up the top-level page is, and `ancestors`,
//                    location.ancestorOrigins (parent first, top last:
//                    https://developer.mozilla.org/en-US/docs/Web/API/Location/ancestorOrigins),
//                    or null where the browser has no such list (older
//                    Firefox releases): there only a frame whose parent is
//                    the top-level page is known.
// One of this extension's own pages (extensionUrl: runtime.getURL("")),
// the popup opening a recent document again, is no frame of a page: it may.
// The link still goes through the helper's plan and the question about its
// server, as a click does.
// The reasons: another-extension, frame-unknown, frame-off, top-unknown,
// top-off, frames-unknown, frame-between-off.
export function clickRefusal({ sender, extensionId, extensionUrl, frames, sites }) {
  if (sender?.id !== extensionId) return "another-extension";
  if (fromExtensionPage(sender, extensionId, extensionUrl)) return null;
  const frame = standing(sender.origin, sites);
  if (frame !== "on") return `frame-${frame}`;
  const top = sender.tab?.url;
  const page = standing(top, sites);
  if (page !== "on") return `top-${page}`;

  const depth = frames?.depth;
  if (!Number.isInteger(sender.frameId) || !Number.isInteger(depth) || (sender.frameId === 0) !== (depth === 0)) {
    return "frames-unknown";
  }
  const ancestors = frames.ancestors;
  if (ancestors === null) return depth <= 1 ? null : "frames-unknown";
  if (!Array.isArray(ancestors) || ancestors.length !== depth) return "frames-unknown";
  // The list ends at the page the tab shows now.
  if (depth > 0 && ancestors.at(-1) !== new URL(top).origin) return "frames-unknown";
  return ancestors.every((origin) => standing(origin, sites) === "on") ? null : "frame-between-off";
}

// The id a content script gives each request, which names its notice.
export const requestIdPattern = /^[0-9a-f]{32}$/;

// What the background does for a button of a notice (content.js, in the top
// frame), from what it read: the message { action, request, next? }, what
// it kept of the request (null: nothing, or it is gone), clickRefusal's
// answer for the frame that asks (`asking`) and for the frame where the
// link was clicked, checked again now (`clicked`), and the administrator's
// helpUrl. Gives
//   { do: "help", url }              open the help address in a tab
//   { do: "copy", path }             the path, for the content script to copy
//   { do: "open", show, next }       the request's link again (`show`: in its
//                                    folder), told as request `next` (null: the same)
//   { refused: reason }              nothing
// Show in folder, Try again and Copy path only for a link the helper's plan
// accepted and whose server passed the server rule: never for a refused
// link, whatever the page makes the notice show.
export function noticeActionPlan({ message, record, asking, clicked, helpUrl }) {
  if (asking) return { refused: asking };
  if (message.action === "help") return helpUrl ? { do: "help", url: helpUrl } : { refused: "no-help" };
  if (!record) return { refused: "no-request" };
  if (!record.accepted) return { refused: "not-accepted" };
  if (clicked) return { refused: clicked };
  switch (message.action) {
    case "copy-path": return record.path ? { do: "copy", path: record.path } : { refused: "no-path" };
    case "retry": return { do: "open", show: record.show, next: null };
    case "show-folder":
      if (record.kind !== "office" || !requestIdPattern.test(String(message.next))) return { refused: "not-a-document" };
      return { do: "open", show: true, next: message.next };
    default: return { refused: "no-such-action" };
  }
}
