// The extension's table of Office extensions is the one the data file gives.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { dataFile, officeExtensionsScript, scriptFile } from "../../tools/office-extensions.mjs";

test("src/shared/office_extensions.js is what tools/office-extensions.mjs writes from the data file", () => {
  assert.equal(readFileSync(scriptFile, "utf8"), officeExtensionsScript(readFileSync(dataFile, "utf8")),
    "run: node plugins/chrome/extension/tools/office-extensions.mjs");
});
