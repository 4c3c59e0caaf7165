// Who sent a runtime message, from what the browser says about the sender
// (runtime.MessageSender:
// https://developer.chrome.com/docs/extensions/reference/api/runtime#type-MessageSender,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/MessageSender).
// Pure functions: the background passes in what they need.

// The message an extension page sends the background, the one writer of
// the user's list of sites, to turn a site on or off (dev-ids.json names it
// for tests): { type, site: "http://127.0.0.1", on: true | false }.
export const userSiteMessage = "set-user-site";
// What the background tells the extension's pages after that list changed.
export const userSitesChanged = "user-sites-changed";

// Whether a message comes from one of this extension's own pages (the
// popup, the options page, the background): its id, and a URL inside the
// extension, which no content script has (theirs is the page's).
export function fromExtensionPage(sender, extensionId, extensionUrl) {
  return sender?.id === extensionId && typeof sender.url === "string" && sender.url.startsWith(extensionUrl);
}
