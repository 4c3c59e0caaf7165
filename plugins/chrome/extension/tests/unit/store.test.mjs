// The store material says why each permission is there: one justification
// for each permission of every build, none for a permission no build has.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { manifestFor, targets, variants } from "../../tools/manifest.mjs";

const justified = JSON.parse(readFileSync(new URL("../../store/permissions.json", import.meta.url), "utf8"));

test("every permission a build asks for is justified, and only those", () => {
  const asked = new Set();
  for (const target of targets) {
    for (const variant of variants) {
      const manifest = manifestFor({ target, variant, version: "1.0.0" });
      for (const permission of manifest.permissions ?? []) asked.add(permission);
      if (manifest.host_permissions || manifest.optional_host_permissions) asked.add("host permissions");
    }
  }
  assert.deepEqual([...asked].sort(), Object.keys(justified).sort());
  for (const [permission, why] of Object.entries(justified)) assert.ok(why.length > 40, permission);
});

test("the listings' summaries fit the stores' 132 characters", () => {
  for (const language of ["en", "de"]) {
    const listing = readFileSync(new URL(`../../store/listing.${language}.md`, import.meta.url), "utf8");
    const summary = /\*\*(?:Summary|Kurzbeschreibung):\*\* (.+)/.exec(listing)?.[1];
    assert.ok(summary && summary.length <= 132, `${language}: ${summary?.length}`);
  }
});
