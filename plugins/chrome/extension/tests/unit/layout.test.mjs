// The extension's folders (docs/architecture.md's table of them): every
// file of src/ is in a folder with a row, is named in that row, and uses
// only the folders the row says it may, so what depends on what stays
// visible and nothing points the wrong way (a pure rule that reads storage,
// a page that reaches into the background, a module that imports a content
// script).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { basename, dirname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";

import { contentScriptFiles } from "../../src/rules/content_scripts.js";

const src = fileURLToPath(new URL("../../src/", import.meta.url));
const architecture = readFileSync(new URL("../../../../../docs/architecture.md", import.meta.url), "utf8");
const notFolders = new Set(["_locales", "icons"]);

// { folder: { uses: [folders], row } } from the table whose first column
// is the folder under src/.
function folderTable(markdown) {
  const lines = markdown.split("\n");
  const start = lines.findIndex((line) => line.startsWith("| folder (under `plugins/chrome/extension/src/`)"));
  assert.ok(start >= 0, "docs/architecture.md has the table of the extension's folders");
  const table = {};
  for (const line of lines.slice(start + 2)) {
    if (!line.startsWith("|")) break;
    const [folder, uses, holds] = line.split("|").slice(1, 4).map((cell) => cell.trim());
    const name = /^`([\w-]+)\/`$/.exec(folder)?.[1];
    assert.ok(name, `a row names one folder: ${line}`);
    table[name] = { uses: uses.replace(/\(.*?\)/g, "").split(",").map((word) => word.trim()).filter(Boolean), row: holds };
  }
  return table;
}

const table = folderTable(architecture);
const files = readdirSync(src, { recursive: true }).map((file) => file.split(sep).join("/"))
  .filter((file) => /\.(js|html|css|json)$/.test(file) && !notFolders.has(file.split("/")[0]) && file !== "managed_schema.json");
const topOf = (file) => file.split("/")[0];
const read = (file) => readFileSync(join(src, file), "utf8");

// The files a module imports, relative to src/.
function importsOf(file, source = read(file)) {
  const text = source.replace(/^\s*\/\/.*$/gm, "");
  const specifiers = [...text.matchAll(/\bimport\s*(?:[^"'()]*?\bfrom\s*)?["']([^"']+)["']|\bimport\(\s*["']([^"']+)["']\s*\)/g)]
    .map((match) => match[1] ?? match[2]);
  return specifiers.map((specifier) => {
    assert.ok(specifier.startsWith("."), `${file} imports ${specifier} by a relative path`);
    return normalize(join(dirname(file), specifier)).split(sep).join("/");
  });
}

const allowed = (file, imported) => table[topOf(file)].uses.includes(topOf(imported));

test("every file of src/ is in a folder of the table and named in its row", () => {
  const unplaced = files.filter((file) => !file.includes("/") || !(topOf(file) in table));
  assert.deepEqual(unplaced, []);
  const unnamed = files.filter((file) => !table[topOf(file)].row.includes(`\`${basename(file)}\``));
  assert.deepEqual(unnamed, []);
  const empty = Object.keys(table).filter((folder) => !files.some((file) => topOf(file) === folder));
  assert.deepEqual(empty, []);
});

test("each module imports only from the folders its row allows", () => {
  const outside = [];
  for (const file of files.filter((name) => name.endsWith(".js") && topOf(name) !== "vendor")) {
    for (const imported of importsOf(file)) {
      if (!allowed(file, imported)) outside.push(`${file} -> ${imported}`);
    }
  }
  assert.deepEqual(outside, []);
});

test("the content script is plain scripts of content/ and of the folders content/ may use", () => {
  const loaded = contentScriptFiles(true);
  for (const file of files.filter((name) => topOf(name) === "content")) assert.ok(loaded.includes(file), `${file} is loaded`);
  for (const file of loaded) {
    assert.ok(topOf(file) === "content" || table.content.uses.includes(topOf(file)), `${file} is in a folder content/ may use`);
    assert.deepEqual(importsOf(file), [], `${file} imports nothing`);
    assert.doesNotMatch(read(file), /^\s*export\b/m, `${file} exports nothing`);
  }
});

test("the pages load their scripts and styles from pages/", () => {
  for (const page of files.filter((file) => file.endsWith(".html"))) {
    assert.equal(topOf(page), "pages", page);
    for (const [, attribute] of read(page).matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^"]+)"/g)) {
      assert.equal(topOf(normalize(join(dirname(page), attribute))), "pages", `${page} loads ${attribute}`);
    }
  }
});

test("an import the table does not allow is found", async (t) => {
  // [what, a module's text, its place, whether the rules allow it]
  const cases = [
    ["a rule importing a store", 'import { x } from "../stores/choices.js";', "rules/a.js", false],
    ["a page importing the background", 'import "../background/router.js";', "pages/a.js", false],
    ["a store importing a rule", 'import { x } from "../rules/sites.js";', "stores/a.js", true],
    ["a module importing a content script", 'import("../content/notice.js")', "background/a.js", false],
    ["the background importing shared", 'import "../shared/link.js";', "background/a.js", true],
  ];
  for (const [what, text, place, ok] of cases) {
    await t.test(what, () => assert.equal(importsOf(place, text).every((file) => allowed(place, file)), ok));
  }
});

// Loads `file` alone in a fresh Node, with a browser API that takes every
// call; gives the error it threw at load, or null.
function loadAlone(file) {
  const api = "const any = new Proxy(function () {}, { get: (target, name) => (name === 'then' ? undefined : any), "
    + "apply: () => any }); globalThis.chrome = any;";
  const url = new URL(`../../src/${file}`, import.meta.url).href;
  const run = spawnSync(process.execPath, ["--input-type=module", "-e", `${api} await import(${JSON.stringify(url)});`],
    { encoding: "utf8" });
  return run.status === 0 ? null : run.stderr.split("\n").find((line) => /Error/.test(line)) ?? run.stderr;
}

// The scripts the pages load, which need their page's document.
const pageScripts = files.filter((file) => file.endsWith(".html")).flatMap((page) =>
  [...read(page).matchAll(/<script\b[^>]*\bsrc="([^"]+)"/g)].map(([, script]) => normalize(join(dirname(page), script))));

test("every module loads with nothing but its own imports", async (t) => {
  for (const file of files.filter((name) => name.endsWith(".js") && !["vendor", "content"].includes(topOf(name))
      && !contentScriptFiles(true).includes(name) && !pageScripts.includes(name))) {
    await t.test(file, () => assert.equal(loadAlone(file), null));
  }
});
