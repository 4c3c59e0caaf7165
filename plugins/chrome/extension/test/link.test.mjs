// Which links the extension takes over, and the Office link each becomes.
import assert from "node:assert/strict";
import { test } from "node:test";

import "../src/office_extensions.js";
import "../src/link.js";
import { cases, share } from "./link-cases.mjs";

const { linkTarget, officeLinkFor } = globalThis.docbridgeLink;

test("link recognition and conversion", async (t) => {
  for (const [href, base, expected, application] of cases) {
    await t.test(JSON.stringify(href), () => {
      const office = officeLinkFor(linkTarget(href, base));
      if (expected === null) {
        assert.equal(office, null);
      } else {
        assert.equal(office?.link, expected);
        assert.equal(office.application, application);
      }
    });
  }
});

test("a link without an href attribute is not a link", () => {
  assert.equal(linkTarget(null, share), null);
  assert.equal(officeLinkFor(null), null);
});

test("the file name shown is the last part of the path, decoded", () => {
  assert.equal(officeLinkFor(linkTarget("file://fs01/share/Plan%20Q3.docx", share)).fileName, "Plan Q3.docx");
  assert.equal(officeLinkFor(linkTarget("file://fs01/share/Pr%C3%BCfung.xlsx?x", share)).fileName, "Prüfung.xlsx");
  assert.equal(officeLinkFor(linkTarget("file://fs01/share/100%.docx", share)).fileName, "100%.docx");
  assert.equal(officeLinkFor(linkTarget("ms-word:ofe|u|file://fs01/a%20b.docx", share)).fileName, "a b.docx");
});
