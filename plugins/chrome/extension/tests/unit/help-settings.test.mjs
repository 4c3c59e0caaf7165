// The administrator's help address and contact (managed storage): an https:
// or mailto: address and one line of plain text; anything else is left out
// and reported, as other values that cannot be used are.
import assert from "node:assert/strict";
import { test } from "node:test";

import { problemText, readPolicy } from "../../src/rules/policy.js";
import { getMessageFor } from "./i18n.mjs";

test("helpUrl: https: and mailto: addresses only", async (t) => {
  // [as written, what the policy holds; null: left out and reported]
  const cases = [
    ["https://help.corp.example/docbridge", "https://help.corp.example/docbridge"],
    ["https://help.corp.example", "https://help.corp.example/"],
    ["mailto:it@corp.example?subject=DocBridge", "mailto:it@corp.example?subject=DocBridge"],
    ["HTTPS://help.corp.example/a", "https://help.corp.example/a"],
    ["http://help.corp.example/", null],
    ["javascript:alert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["file://fs01/help.html", null],
    ["https://user:secret@help.corp.example/", null],
    ["mailto:", null],
    [" https://help.corp.example/", null],
    ["help.corp.example", null],
    ["", null],
    [`https://help.corp.example/${"a".repeat(2048)}`, null],
    [42, null], [true, null], [null, null], [["https://help.corp.example/"], null], [{}, null],
  ];
  for (const [written, expected] of cases) {
    await t.test(JSON.stringify(written).slice(0, 60), () => {
      const policy = readPolicy({ helpUrl: written });
      assert.equal(policy.helpUrl, expected);
      assert.deepEqual(policy.managed, ["helpUrl"]);
      assert.deepEqual(policy.problems, expected === null ? [{ setting: "helpUrl", kind: "not-help-url", value: written }] : []);
    });
  }
});

test("supportContact: one line of plain text", async (t) => {
  const cases = [
    ["IT Service Desk, phone 4455", "IT Service Desk, phone 4455"],
    ["  Servicedesk Müller  ", "Servicedesk Müller"],
    ["line one\nline two", null],
    ["tab\there", null],
    ["\u202eevil", null],
    ["   ", null],
    ["x".repeat(201), null],
    [4455, null], [null, null],
  ];
  for (const [written, expected] of cases) {
    await t.test(JSON.stringify(written).slice(0, 60), () => {
      const policy = readPolicy({ supportContact: written });
      assert.equal(policy.supportContact, expected);
      assert.deepEqual(policy.problems, expected === null ? [{ setting: "supportContact", kind: "not-contact", value: written }] : []);
    });
  }
});

test("without them, neither is set; each problem reads in the user's language", () => {
  const policy = readPolicy(undefined);
  assert.deepEqual([policy.helpUrl, policy.supportContact], [null, null]);
  const { problems } = readPolicy({ helpUrl: "http://x.example/", supportContact: "a\nb" });
  for (const locale of ["en", "de"]) {
    for (const problem of problems) {
      const text = problemText(problem, getMessageFor(locale));
      assert.ok(text.startsWith(`${problem.setting}: `) && !text.includes("$"), text);
    }
  }
});
