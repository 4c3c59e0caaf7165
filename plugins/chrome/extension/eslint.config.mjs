// ESLint over the extension, its tests and its tools: a name used but never
// defined, and one defined but never used, are errors. Content scripts are
// plain scripts that share the globals shared/browser_api.js lists; every
// other file of src/ is a module.
import { readFileSync } from "node:fs";

import js from "@eslint/js";
import globals from "globals";

// The globals the content script's files define, by name (the table at the
// top of shared/browser_api.js).
const header = readFileSync(new URL("./src/shared/browser_api.js", import.meta.url), "utf8");
const contentGlobals = Object.fromEntries([...header.matchAll(/^\/\/\s+\S+\.js\s+(docbridge\w+)\b/gm)]
  .map(([, name]) => [name, "writable"]));
const plainScripts = ["src/shared/*.js", "src/content/*.js"];

export default [
  { ignores: ["node_modules/", "src/vendor/"] },
  js.configs.recommended,
  {
    rules: {
      "no-undef": "error",
      // A member left out by destructuring the rest ({ a, ...others }) is
      // the point of it, not a name forgotten.
      "no-unused-vars": ["error", { caughtErrors: "all", ignoreRestSiblings: true }],
      // The link, server and policy checks name control characters in their
      // patterns to refuse them.
      "no-control-regex": "off",
    },
  },
  {
    files: ["src/**/*.js"],
    ignores: plainScripts,
    languageOptions: { sourceType: "module", globals: { ...globals.browser, ...globals.webextensions } },
  },
  {
    files: plainScripts,
    ignores: ["src/shared/api.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser, ...contentGlobals } },
  },
  {
    files: ["src/shared/api.js"],
    languageOptions: { sourceType: "module", globals: globals.browser },
  },
  {
    files: ["**/*.mjs"],
    languageOptions: { sourceType: "module", globals: globals.node },
  },
];
