// The extension's pages take their lang attribute from the "language" text
// of the locale whose texts they show, so each locale must name itself.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { test } from "node:test";
import { messagesOf } from "./i18n.mjs";

test("each locale's texts name their own language", async (t) => {
  for (const locale of readdirSync(new URL("../../src/_locales/", import.meta.url))) {
    await t.test(locale, () => {
      assert.equal(messagesOf(locale).language?.message, locale.split("_")[0]);
    });
  }
});
