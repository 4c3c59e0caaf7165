// The content script put into an open tab when the user switches its site
// on: only into frames on enabled sites that do not have it yet.
import assert from "node:assert/strict";
import { test } from "node:test";

import { contentScriptFiles, framesToInject } from "../src/content_scripts.js";
import { parseSite, siteCovers, siteOfUrl } from "../src/sites.js";

const sites = ["http://intranet.example", "*.corp.example"].map(parseSite);
const enabled = (url) => {
  const site = siteOfUrl(url ?? "");
  return site !== null && sites.some((listed) => siteCovers(listed, site));
};
const frame = (frameId, url, loaded) => ({ frameId, result: { url, loaded } });

test("the files go into the frames on enabled sites that do not have them yet", async (t) => {
  // [what, executeScript's results, the frames that get the files]
  const cases = [
    ["the page and its frame on the site", [frame(0, "http://intranet.example/", false), frame(4, "http://intranet.example/f", false)],
      [0, 4]],
    ["a page that has it (switched off and on again)", [frame(0, "http://intranet.example/", true)], []],
    ["a frame of another enabled site", [frame(0, "http://intranet.example/", true), frame(5, "https://docs.corp.example/", false)], [5]],
    ["a frame of a site not enabled", [frame(0, "http://intranet.example/", false), frame(6, "https://ads.example/", false)], [0]],
    ["about:blank and other addresses", [frame(7, "about:blank", false), frame(8, "file:///C:/x.html", false)], []],
    ["a frame the function could not run in", [{ frameId: 9, result: null }, { frameId: 10 }], []],
    ["an answer that is not ours", [{ frameId: 11, result: { url: "http://intranet.example/" } }], []],
    ["nothing", [], []],
  ];
  for (const [what, frames, ids] of cases) {
    await t.test(what, () => assert.deepEqual(framesToInject(frames, enabled), ids));
  }
});

test("the files run in order, content.js last, the Open chip only where it is on", () => {
  for (const chips of [true, false]) {
    const files = contentScriptFiles(chips);
    assert.equal(files.at(-1), "content.js");
    assert.equal(files.includes("chip.js"), chips);
    assert.ok(files.indexOf("link.js") < files.indexOf("content.js"));
  }
});
