// The content script's files: one list (content_scripts.js), which the
// background registers and the tests load; the first file says which global
// each defines, and is the one place the browser API is looked up. And the
// frames that get them when the user switches a site on in an open tab.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { contentScriptFiles, contentScriptId, framesToInject, registrationChange } from "../../src/rules/content_scripts.js";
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

// What the version before this layout registered: its files at the top of
// the package.
const olderFiles = ["browser_api.js", "office_extensions.js", "link.js", "text_path.js", "notice.js", "chip.js", "content.js"];

test("the registration follows the sites and the files", async (t) => {
  const js = contentScriptFiles(true);
  const one = ["http://intranet.example/*"];
  const two = ["http://intranet.example/*", "https://docs.corp.example/*"];
  // [what, the registration the browser has (null: none), what is wanted, the change]
  const cases = [
    ["the first site", null, { js, matches: one }, "register"],
    ["no site and none registered", null, { js, matches: [] }, null],
    ["the last site gone", { js, matches: one }, { js, matches: [] }, "unregister"],
    ["a site more", { js, matches: one }, { js, matches: two }, "update"],
    ["the same sites in another order", { js, matches: [...two].reverse() }, { js, matches: two }, null],
    ["the Open chip turned off", { js, matches: one }, { js: contentScriptFiles(false), matches: one }, "update"],
    ["registered by the version before, with its files", { js: olderFiles, matches: one }, { js, matches: one }, "update"],
    ["registered by the version before, no site now", { js: olderFiles, matches: one }, { js, matches: [] }, "unregister"],
  ];
  for (const [what, current, wanted, change] of cases) {
    await t.test(what, () => assert.equal(registrationChange(current, wanted), change));
  }
});

// The browser's scripting API with one registration, noting each call.
function fakeScripting(registered, { updateFails = false } = {}) {
  const calls = [];
  let current = registered;
  return {
    calls,
    current: () => current,
    getRegisteredContentScripts: async ({ ids }) => (current && ids.includes(current.id) ? [current] : []),
    registerContentScripts: async ([script]) => { calls.push("register"); current = script; },
    unregisterContentScripts: async () => { calls.push("unregister"); current = null; },
    updateContentScripts: async ([update]) => {
      calls.push("update");
      if (updateFails) throw new Error("Could not load javascript 'content.js' for script.");
      current = { ...current, ...update };
    },
  };
}

test("an update replaces the registration the version before made", async (t) => {
  const { applyRegistration } = await import("../../src/background/registration.js");
  const older = { id: contentScriptId, js: olderFiles, matches: ["http://127.0.0.1/*"], allFrames: true, runAt: "document_start" };
  const wanted = { js: contentScriptFiles(true), matches: ["http://127.0.0.1/*"] };
  // [what, how the browser takes the update, the calls]
  const cases = [
    ["in place", {}, ["update"]],
    ["made anew where the browser refuses the update", { updateFails: true }, ["update", "unregister", "register"]],
  ];
  t.mock.method(console, "info", () => {});
  for (const [what, options, calls] of cases) {
    await t.test(what, async () => {
      const scripting = fakeScripting(older, options);
      await applyRegistration(scripting, wanted);
      assert.deepEqual(scripting.calls, calls);
      assert.deepEqual(scripting.current(), { ...older, ...wanted });
      for (const file of scripting.current().js) assert.ok(existsSync(new URL(file, src)), file);
    });
  }
});
