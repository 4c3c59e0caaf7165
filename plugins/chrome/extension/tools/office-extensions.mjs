#!/usr/bin/env node
// Writes src/shared/office_extensions.js, the extension's table of Office file
// extensions, from the one data file the host's table is generated from too
// (plugins/chrome/native/src/rules/office_extensions.json). The written file
// is checked in, so the extension loads without a build step;
// tests/unit/office-extensions.test.mjs holds it to the data file.
//
// usage: node tools/office-extensions.mjs
import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const dataFile = new URL("../../native/src/rules/office_extensions.json", import.meta.url);
export const scriptFile = new URL("../src/shared/office_extensions.js", import.meta.url);

// The script's text for the data file's text.
export function officeExtensionsScript(dataText) {
  const rows = JSON.parse(dataText).applications.map(({ application, extensions }) =>
    `  ${extensions.map((extension) => `${extension}: "${application}",`).join(" ")}`);
  return `// Generated from plugins/chrome/native/src/rules/office_extensions.json by
// tools/office-extensions.mjs: edit the data file and run that, not this file.
//
// The Office file extensions the desktop helper opens, by application. A
// plain script, as content scripts cannot be modules: it puts the table on
// the global object of whoever loads it, before link.js.
"use strict";
globalThis.docbridgeOfficeExtensions = Object.freeze({
${rows.join("\n")}
});
`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(scriptFile, officeExtensionsScript(readFileSync(dataFile, "utf8")));
}
