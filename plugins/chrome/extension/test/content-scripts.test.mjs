// The content script's files: one list (content_scripts.js), which the
// background registers and the tests load; the first file says which global
// each defines, and is the one place the browser API is looked up.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { contentScriptFiles } from "../src/content_scripts.js";

const src = new URL("../src/", import.meta.url);
const read = (file) => readFileSync(new URL(file, src), "utf8");

test("the first file of the content script names the global each file defines, and each defines it", async (t) => {
  const files = contentScriptFiles(true);
  assert.equal(files[0], "browser_api.js");
  assert.equal(files.at(-1), "content.js", "the clicks are taken last, when everything else is there");
  assert.deepEqual(contentScriptFiles(false), files.filter((file) => file !== "chip.js"));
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
  assert.deepEqual(lookups, ["browser_api.js"]);
});
