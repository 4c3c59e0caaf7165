#!/usr/bin/env node
// Writes an unpacked build of the extension: the source tree (src/) with a
// manifest.json made for one browser family (tools/manifest.mjs says why
// each key is there), the Public Suffix List library tldts and the punycode
// library (pinned in package-lock.json; scripts/install-dependencies
// installs them), and with --pack an archive of it.
//
// usage: node tools/build.mjs --target chromium|firefox --out DIR [--version X.Y.Z]
//                             [--variant store|managed] [--dev] [--test-site ORIGIN]...
//                             [--pack FILE]
//   --target       chromium (Chrome, Edge, Chromium) or firefox
//   --out DIR      the folder to write; it is emptied first
//   --version      the extension's version (default: package.json's)
//   --variant      store (default: host access asked for per site) or managed
//                  (host access to every http(s) site, acting on listed sites only)
//   --dev          Chromium: adds the development key, so the id is the one in dev-ids.json
//   --test-site    an origin such as http://127.0.0.1 whose host access the build already
//                  has (a headless browser cannot answer a permission prompt); repeatable
//   --pack FILE    also writes DIR as a zip (Chromium stores) or .xpi (Firefox) to FILE
import { spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

import { keyFromPem, manifestFor } from "./manifest.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const tldts = join(root, "node_modules", "tldts");
const punycode = join(root, "node_modules", "punycode");

function usage(problem) {
  if (problem) console.error(`build: ${problem}`);
  const text = readFileSync(fileURLToPath(import.meta.url), "utf8");
  const lines = text.split("\n");
  const start = lines.findIndex((line) => line.startsWith("// usage:"));
  const end = lines.findIndex((line, index) => index > start && !line.startsWith("//"));
  console.error(lines.slice(start, end).map((line) => line.slice(3)).join("\n"));
  process.exit(2);
}

let args;
try {
  args = parseArgs({
    options: {
      target: { type: "string" },
      out: { type: "string" },
      version: { type: "string" },
      variant: { type: "string", default: "store" },
      dev: { type: "boolean", default: false },
      "test-site": { type: "string", multiple: true, default: [] },
      pack: { type: "string" },
      help: { type: "boolean", short: "h", default: false },
    },
    strict: true,
  }).values;
} catch (error) {
  usage(error.message);
}
if (args.help) usage();
if (!args.target) usage("--target is needed");
if (!args.out) usage("--out is needed");
for (const library of [tldts, punycode]) {
  if (!existsSync(join(library, "package.json"))) {
    console.error(`build: ${library} is not installed: run scripts/install-dependencies package`);
    process.exit(1);
  }
}

const version = args.version ?? JSON.parse(readFileSync(join(root, "package.json"), "utf8")).version;
let manifest;
try {
  manifest = manifestFor({
    target: args.target,
    version,
    variant: args.variant,
    dev: args.dev,
    testSites: args["test-site"],
    devKey: keyFromPem(readFileSync(join(root, "tools", "dev-key.pub.pem"), "utf8")),
  });
} catch (error) {
  usage(error.message);
}

const out = resolve(args.out);
// The folder is emptied: never the source tree or a folder above it.
if (root === out || root.startsWith(out.endsWith("/") ? out : out + "/")) usage(`--out ${out} holds the sources`);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
cpSync(join(root, "src"), out, { recursive: true });
writeFileSync(join(out, "manifest.json"), JSON.stringify(manifest, null, 2) + "\n");
writeVendored(join(out, "vendor"));

// src/vendor/tldts.js and punycode.js pass on the installed libraries to the
// unit tests; a build carries each library's own ES module build in its
// place, with its licence, and where the list tldts holds comes from.
function writeVendored(folder) {
  const about = (library) => JSON.parse(readFileSync(join(library, "package.json"), "utf8"));
  const described = (name, library, licenceFile) => {
    const { version, license, homepage } = about(library);
    return `${name}.js is ${name} ${version} (${homepage}), ${license} licence: ${licenceFile}.`;
  };
  cpSync(join(tldts, "dist", "index.esm.min.js"), join(folder, "tldts.js"));
  cpSync(join(tldts, "LICENSE"), join(folder, "tldts-LICENSE.txt"));
  cpSync(join(punycode, "punycode.es6.js"), join(folder, "punycode.js"));
  cpSync(join(punycode, "LICENSE-MIT.txt"), join(folder, "punycode-LICENSE.txt"));
  writeFileSync(join(folder, "README.txt"), [
    described("tldts", tldts, "tldts-LICENSE.txt"),
    "It holds the Public Suffix List (https://publicsuffix.org/list/), published under the",
    "Mozilla Public License 2.0 (https://mozilla.org/MPL/2.0/); its source is at that address.",
    described("punycode", punycode, "punycode-LICENSE.txt"),
    "",
  ].join("\n"));
}

if (args.pack) {
  const archive = resolve(args.pack);
  mkdirSync(dirname(archive), { recursive: true });
  if (existsSync(archive)) rmSync(archive);
  // -X: no extra file attributes; -D: no folder entries. Both stores and
  // Firefox read a plain zip with manifest.json at its top.
  const zip = spawnSync("zip", ["-q", "-X", "-D", "-r", archive, "."], { cwd: out, stdio: "inherit" });
  if (zip.error || zip.status !== 0) {
    console.error(`build: zip failed${zip.error ? `: ${zip.error.message}` : ""}`);
    process.exit(1);
  }
}
