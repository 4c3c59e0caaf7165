// The administrator's help address and contact: the extension opens only
// an https: or mailto: address, and shows the contact as one line of text;
// anything else, even in a policy object not made by readPolicy, is nothing.
import assert from "node:assert/strict";
import { test } from "node:test";

import { helpOf } from "../../src/rules/help.js";

test("only an https: or mailto: help address is opened, and the contact is one line", async (t) => {
  // [what, policy, url, contact]
  const cases = [
    ["nothing set", {}, null, null],
    ["no policy", undefined, null, null],
    ["both null", { helpUrl: null, supportContact: null }, null, null],
    ["an https page", { helpUrl: "https://it.example/docbridge" }, "https://it.example/docbridge", null],
    ["a mail address", { helpUrl: "mailto:it@example.com" }, "mailto:it@example.com", null],
    ["spaces around it", { helpUrl: "  https://it.example/ " }, null, null],
    ["a user name in it", { helpUrl: "https://it.example@evil.example/" }, null, null],
    ["http", { helpUrl: "http://it.example/" }, null, null],
    ["javascript", { helpUrl: "javascript:alert(1)" }, null, null],
    ["a file", { helpUrl: "file://fs01/help.html" }, null, null],
    ["a data URL", { helpUrl: "data:text/html,<p>hi</p>" }, null, null],
    ["not a URL", { helpUrl: "it.example" }, null, null],
    ["mailto without an address", { helpUrl: "mailto:" }, null, null],
    ["not text", { helpUrl: ["https://it.example/"] }, null, null],
    ["a contact", { supportContact: "IT service desk, ext. 4711" }, null, "IT service desk, ext. 4711"],
    ["a contact over lines", { supportContact: "Desk\next. 4711" }, null, null],
    ["a contact with a bidi override", { supportContact: "Desk \u202Eext. 4711" }, null, null],
    ["an empty contact", { supportContact: "  " }, null, null],
    ["a contact that is no text", { supportContact: 4711 }, null, null],
  ];
  for (const [what, policy, url, contact] of cases) {
    await t.test(what, () => assert.deepEqual(helpOf(policy), { url, contact }));
  }
  assert.equal(helpOf({ supportContact: "x".repeat(200) }).contact.length, 200);
  assert.equal(helpOf({ supportContact: "x".repeat(201) }).contact, null);
});
