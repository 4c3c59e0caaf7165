#!/usr/bin/env node
// Builds the Firefox package's contents into DIR and runs web-ext lint
// (Mozilla's addons-linter, pinned in package-lock.json) over it, with
// warnings counted as errors. Exits 77 when web-ext is not installed
// (scripts/install-dependencies test installs it with npm ci).
//
// usage: node tools/lint.mjs --out DIR
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { out } = parseArgs({ options: { out: { type: "string" } } }).values;
if (!out) {
  console.error("usage: node tools/lint.mjs --out DIR");
  process.exit(2);
}
const webExt = join(root, "node_modules", ".bin", "web-ext");
if (!existsSync(webExt)) {
  console.log(`web-ext is not installed (${webExt}): run scripts/install-dependencies test`);
  process.exit(77);
}
const run = (command, args) => spawnSync(command, args, { stdio: "inherit" }).status ?? 1;
let status = run(process.execPath, [join(root, "tools", "build.mjs"), "--target", "firefox", "--out", out]);
if (status === 0) {
  status = run(webExt, ["lint", "--source-dir", out, "--warnings-as-errors", "--output", "text", "--no-config-discovery"]);
}
process.exit(status);
