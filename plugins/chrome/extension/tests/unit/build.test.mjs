// What tools/build.mjs writes besides the manifest: the Public Suffix List
// library and the punycode library in place of the source tree's pointers
// to node_modules, with their licences.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../..", import.meta.url));

test("a build carries tldts and punycode themselves, their licences, and nothing that points into node_modules", (t) => {
  const out = mkdtempSync(join(tmpdir(), "docbridge-build-"));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  const build = spawnSync(process.execPath, [join(root, "tools", "build.mjs"), "--target", "chromium", "--out", out],
    { encoding: "utf8" });
  assert.equal(build.status, 0, build.stderr);

  const tldts = join(root, "node_modules", "tldts");
  assert.deepEqual(readFileSync(join(out, "vendor", "tldts.js")), readFileSync(join(tldts, "dist", "index.esm.min.js")));
  assert.deepEqual(readFileSync(join(out, "vendor", "tldts-LICENSE.txt")), readFileSync(join(tldts, "LICENSE")));
  const { version } = JSON.parse(readFileSync(join(tldts, "package.json"), "utf8"));
  const readme = readFileSync(join(out, "vendor", "README.txt"), "utf8");
  const punycode = join(root, "node_modules", "punycode");
  assert.deepEqual(readFileSync(join(out, "vendor", "punycode.js")), readFileSync(join(punycode, "punycode.es6.js")));
  assert.deepEqual(readFileSync(join(out, "vendor", "punycode-LICENSE.txt")), readFileSync(join(punycode, "LICENSE-MIT.txt")));
  const punycodeVersion = JSON.parse(readFileSync(join(punycode, "package.json"), "utf8")).version;
  for (const words of [`tldts ${version}`, "MIT", "Public Suffix List", "Mozilla Public License 2.0", `punycode ${punycodeVersion}`]) {
    assert.ok(readme.includes(words), words);
  }
  const scripts = readdirSync(out, { recursive: true }).filter((file) => file.endsWith(".js"));
  for (const file of scripts) assert.ok(!readFileSync(join(out, file), "utf8").includes("node_modules"), file);
});
