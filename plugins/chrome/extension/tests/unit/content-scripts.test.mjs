// The content script's files: one list (content_scripts.js), which the
// background registers and the tests load; the first file says which global
// each defines, and is the one place the browser API is looked up. And the
// frames that get them when the user switches a site on in an open tab.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { contentScriptFiles, framesToInject } from "../../src/rules/content_scripts.js";
import { parseSite, siteCovers, siteOfUrl } from "../../src/rules/sites.js";

const src = new URL("../../src/", import.meta.url);
const read = (file) => readFileSync(new URL(file, src), "utf8");

test("the first file of the content script names the global each file defines, and each defines it", async (t) => {
  const files = contentScriptFiles(true);
  assert.equal(files[0], "shared/browser_api.js");
  assert.equal(files.at(-1), "content/content.js", "the clicks are taken last, when everything else is there");
  assert.deepEqual(contentScriptFiles(false), files.filter((file) => file !== "content/chip.js"));
  const header = read(files[0]);
  for (const file of files) {
    await t.test(file, () => {
      const named = new RegExp(`^//\\s+${file.replace(".", "\\.")}\\s+(docbridge\\w+)`, "m").exec(header);
      assert.ok(named, `browser_api.js names ${file}`);
      assert.match(read(file), new RegExp(`globalThis\\.${named[1]} (\\?\\?)?= `), `${file} defines ${named[1]}`);
    });
  }
});

test("the browser API is looked up in one file", () => {
  const files = readdirSync(src, { recursive: true }).filter((file) => file.endsWith(".js") && !file.startsWith("vendor"));
  const lookups = files.filter((file) => /globalThis\.browser\b|globalThis\.chrome\b/.test(read(file)));
  assert.deepEqual(lookups, ["shared/browser_api.js"]);
});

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
