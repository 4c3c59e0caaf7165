#!/usr/bin/env node
// Runs ESLint over the sources, the tests and the tools (eslint.config.mjs:
// names used but never defined, or defined but never used), then builds the
// Firefox package's contents into DIR and runs web-ext lint (Mozilla's
// addons-linter) over it, with warnings counted as errors. Both are pinned
// in package-lock.json; exits 77 when they are not installed
// (scripts/install-dependencies test installs them with npm ci).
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
const eslint = join(root, "node_modules", "eslint", "bin", "eslint.js");
for (const tool of [webExt, eslint]) {
  if (!existsSync(tool)) {
    console.log(`${tool} is not installed: run scripts/install-dependencies test`);
    process.exit(77);
  }
}
const run = (command, args) => spawnSync(command, args, { stdio: "inherit", cwd: root }).status ?? 1;
let status = run(process.execPath, [eslint, "--max-warnings", "0", "."]);
if (status === 0) status = run(process.execPath, [join(root, "tools", "build.mjs"), "--target", "firefox", "--out", out]);
if (status === 0) {
  status = run(webExt, ["lint", "--source-dir", out, "--warnings-as-errors", "--output", "text", "--no-config-discovery"]);
}
process.exit(status);
