// Which senders the background listens to: a click only from a frame, a
// top-level page and frames between them that are all on sites enabled at
// that moment; a change of the user's sites only from the extension's pages.
import assert from "node:assert/strict";
import { test } from "node:test";

import { clickRefusal, fromExtensionPage, noticeActionPlan } from "../../src/rules/sender.js";
import { parseSite } from "../../src/rules/sites.js";

const id = "djogijmdkdodkdchhboegljhhkdjihbe";
const base = `chrome-extension://${id}/`;
const enabled = ["http://intranet.example", "*.corp.example"].map(parseSite);

const top = "http://intranet.example/projects/";
const intranet = "http://intranet.example";
const docs = "https://docs.corp.example";
const evil = "https://evil.example";

// A message's sender as the browser describes it: the frame's origin and
// id, the tab's page (null: no tab).
const from = (origin, frameId, tabUrl = top) => ({
  id, origin, frameId, url: origin === "null" ? `${intranet}/sandboxed.html` : `${origin}/page.html`,
  ...(tabUrl === null ? {} : { tab: { id: 7, url: tabUrl } }),
});
// What the frame's content script read: the browser's list of the frames'
// origins, or none (older Firefox releases), only how deep the frame is.
const listed = (...ancestors) => ({ depth: ancestors.length, ancestors });
const unlisted = (depth) => ({ depth, ancestors: null });

test("a click counts only from enabled frames in an enabled page, every frame between them too", async (t) => {
  // [what, sender, frames, sites enabled now, why refused (null: opens)]
  const cases = [
    ["the top-level page", from(intranet, 0), listed(), enabled, null],
    ["the top-level page, no list", from(intranet, 0), unlisted(0), enabled, null],
    ["a frame of the page", from(intranet, 3), listed(intranet), enabled, null],
    ["a frame of the page, no list", from(intranet, 3), unlisted(1), enabled, null],
    ["a frame on another enabled site, on its own port", from(`${docs}:8443`, 3), listed(intranet), enabled, null],
    ["a middle frame on an enabled site", from(intranet, 5), listed(docs, intranet), enabled, null],
    // The site switched off since the page was loaded: the same click as the first.
    ["a site switched off", from(intranet, 0), listed(), [parseSite("*.corp.example")], "frame-off"],
    ["nothing enabled", from(intranet, 0), listed(), [], "frame-off"],
    // A page that is not enabled frames an enabled one.
    ["an enabled frame in a page not enabled", from(intranet, 3, `${evil}/`), listed(evil), enabled, "top-off"],
    ["a frame not enabled in an enabled page", from(evil, 3), listed(intranet), enabled, "frame-off"],
    ["a middle frame not enabled", from(intranet, 5), listed(evil, intranet), enabled, "frame-between-off"],
    ["a middle frame not enabled, no list", from(intranet, 5), unlisted(2), enabled, "frames-unknown"],
    ["a middle frame that is sandboxed", from(intranet, 5), listed("null", intranet), enabled, "frame-between-off"],
    // about:blank takes the origin of the document that made it.
    ["about:blank made by the enabled page", { ...from(intranet, 4), url: "about:blank" }, listed(intranet), enabled, null],
    ["about:blank made by a page not enabled", { ...from(evil, 4), url: "about:blank" }, listed(intranet), enabled, "frame-off"],
    ["a sandboxed frame (an opaque origin)", from("null", 3), listed(intranet), enabled, "frame-unknown"],
    ["https where http is enabled", from("https://intranet.example", 0, "https://intranet.example/"), listed(), enabled, "frame-off"],
    ["a file: page", from(intranet, 0, "file:///C:/Docs/links.html"), listed(), enabled, "top-unknown"],
    // What the browser or the content script did not say.
    ["no origin", { ...from(intranet, 0), origin: undefined }, listed(), enabled, "frame-unknown"],
    ["no tab (no access to the top-level page)", from(intranet, 3, null), listed(intranet), enabled, "top-unknown"],
    ["a tab without its address", { ...from(intranet, 3), tab: { id: 7 } }, listed(intranet), enabled, "top-unknown"],
    ["no frame id", { ...from(intranet, 0), frameId: undefined }, listed(), enabled, "frames-unknown"],
    ["no report of the frames", from(intranet, 3), undefined, enabled, "frames-unknown"],
    ["no depth", from(intranet, 3), { ancestors: [intranet] }, enabled, "frames-unknown"],
    ["no ancestor list, not even null", from(intranet, 3), { depth: 1 }, enabled, "frames-unknown"],
    ["a frame that says it is the top", from(intranet, 3), listed(), enabled, "frames-unknown"],
    ["the top that says it is a frame", from(intranet, 0), listed(intranet), enabled, "frames-unknown"],
    ["a list shorter than the depth", from(intranet, 5), { depth: 2, ancestors: [intranet] }, enabled, "frames-unknown"],
    ["a list that ends elsewhere than the tab's page", from(intranet, 3), listed(docs), enabled, "frames-unknown"],
    ["another extension", { ...from(intranet, 0), id: "abcdefghijklmnopabcdefghijklmnop" }, listed(), enabled,
      "another-extension"],
    // This extension's own pages ("Recent documents" in the popup) are no
    // frame of a page; a content script's sender names the page instead.
    ["the popup", { id, url: `${base}pages/popup/popup.html`, origin: base.slice(0, -1) }, undefined, [], null],
    ["the options page in a tab", { id, url: `${base}pages/options/options.html`, tab: { id: 3, url: `${base}pages/options/options.html` },
      frameId: 0 }, undefined, [], null],
    ["another extension's page", { id: "abcdefghijklmnopabcdefghijklmnop", url: `${base}pages/popup/popup.html` }, undefined, enabled,
      "another-extension"],
    ["a page whose address names the extension", { ...from(intranet, 0), url: `${intranet}/${base}pages/popup/popup.html` },
      undefined, [], "frame-off"],
    ["a frame of a page not enabled that is an extension page", { ...from(evil, 3), url: `${base}pages/popup/popup.html`,
      id: "abcdefghijklmnopabcdefghijklmnop" }, listed(evil), enabled, "another-extension"],
  ];
  for (const [what, sender, frames, sites, refusal] of cases) {
    await t.test(what, () => assert.equal(clickRefusal({ sender, extensionId: id, extensionUrl: base, frames, sites }), refusal));
  }
});

test("the user's sites change only at the request of the extension's own pages", async (t) => {
  // [what, sender, accepted]
  const cases = [
    ["the popup", { id, url: `${base}pages/popup/popup.html`, origin: base.slice(0, -1) }, true],
    ["the options page in a tab", { id, url: `${base}pages/options/options.html`, tab: { id: 3 }, frameId: 0 }, true],
    ["a content script", { id, url: "http://intranet.example/", origin: "http://intranet.example", tab: { id: 3 } }, false],
    ["a content script on a page that names the extension", { id, url: `http://intranet.example/${base}` }, false],
    ["another extension's page", { id: "abcdefghijklmnopabcdefghijklmnop", url: `${base}pages/options/options.html` }, false],
    ["no URL", { id }, false],
    ["no sender", undefined, false],
  ];
  for (const [what, sender, accepted] of cases) {
    await t.test(what, () => assert.equal(fromExtensionPage(sender, id, base), accepted));
  }
});

test("a notice's button does only what the request the background kept allows, after the same checks as a click", async (t) => {
  const id = "0123456789abcdef0123456789abcdef";
  const accepted = { accepted: true, kind: "office", show: false, path: "\\\\fs01\\share\\Plan.docx" };
  const helpUrl = "https://help.corp.example/docbridge";
  // [what, message, what was kept, refusal of the asking frame, of the clicked frame, help address, the plan]
  const cases = [
    ["copy the path", { action: "copy-path" }, accepted, null, null, null, { do: "copy", path: accepted.path }],
    ["try again", { action: "retry" }, accepted, null, null, null, { do: "open", show: false, next: null }],
    ["show in folder", { action: "show-folder", next: id }, accepted, null, null, null, { do: "open", show: true, next: id }],
    ["show in folder without an id of its own", { action: "show-folder", next: "x" }, accepted, null, null, null,
      { refused: "not-a-document" }],
    ["show a folder in its folder", { action: "show-folder", next: id }, { ...accepted, kind: "folder" }, null, null, null,
      { refused: "not-a-document" }],
    // A refused link, a server the user declined: the page's text, nothing to act on.
    ["a link the helper refused", { action: "copy-path" }, { ...accepted, accepted: false }, null, null, null,
      { refused: "not-accepted" }],
    ["try again on a refused link", { action: "retry" }, { ...accepted, accepted: false }, null, null, null,
      { refused: "not-accepted" }],
    ["a request not kept (or forgotten)", { action: "retry" }, null, null, null, null, { refused: "no-request" }],
    // The site was switched off since, or the frame is not enabled.
    ["the asking frame's site is off", { action: "copy-path" }, accepted, "top-off", null, helpUrl, { refused: "top-off" }],
    ["the clicked frame's site is off", { action: "retry" }, accepted, null, "frame-off", null, { refused: "frame-off" }],
    ["help with a help address", { action: "help" }, null, null, null, helpUrl, { do: "help", url: helpUrl }],
    ["help without one", { action: "help" }, accepted, null, null, null, { refused: "no-help" }],
    ["help from a site that is off", { action: "help" }, null, "frame-off", null, helpUrl, { refused: "frame-off" }],
    ["an action there is not", { action: "run" }, accepted, null, null, helpUrl, { refused: "no-such-action" }],
  ];
  for (const [what, message, record, asking, clicked, help, plan] of cases) {
    await t.test(what, () => {
      assert.deepEqual(noticeActionPlan({ message: { request: id, ...message }, record, asking, clicked, helpUrl: help }), plan);
    });
  }
});
