// "Recent documents" in the popup: each request once, the newest on top,
// and how each ended as one of three icons.
import assert from "node:assert/strict";
import { test } from "node:test";

import { recentStatus, recentSummary, withRecent } from "../../src/rules/recent.js";

const entry = (name, key = `office ms-word:ofe|u|file://fs01/${name}`) => ({ key, fileName: name });
const names = (list) => list.map((listed) => listed.fileName);

test("a document asked for again moves to the top instead of being listed twice", async (t) => {
  const [a, b, c] = ["a.docx", "b.docx", "c.docx"].map((name) => entry(name));
  // [what, the list before, the entry added, the list after (names), limit]
  const cases = [
    ["into an empty list", [], a, ["a.docx"], 5],
    ["a new document on top", [b, a], c, ["c.docx", "b.docx", "a.docx"], 5],
    ["a double-click that ended before the second click", [a], entry("a.docx"), ["a.docx"], 5],
    ["the same document again moves up", [c, b, a], entry("a.docx"), ["a.docx", "c.docx", "b.docx"], 5],
    // The same file shown in its folder is another request.
    ["the same file shown in its folder", [a], entry("a.docx", "show file://fs01/a.docx"), ["a.docx", "a.docx"], 5],
    ["the oldest goes past the limit", [c, b, a], entry("d.docx"), ["d.docx", "c.docx", "b.docx"], 3],
    ["moving up keeps the others within the limit", [c, b, a], entry("b.docx"), ["b.docx", "c.docx", "a.docx"], 3],
    // Entries of older versions name no request: never taken for the same.
    ["entries without a key stay", [{ fileName: "old.docx" }], { fileName: "old.docx" }, ["old.docx", "old.docx"], 5],
    ["no list stored yet", undefined, a, ["a.docx"], 5],
  ];
  for (const [what, before, added, after, limit] of cases) {
    await t.test(what, () => {
      const copy = structuredClone(before);
      assert.deepEqual(names(withRecent(before, added, limit)), after);
      assert.deepEqual(before, copy, "the list given is not changed");
    });
  }
});

test("each outcome shows as started, not opened or failed", async (t) => {
  const cases = [
    ["success", "started"], ["timeout", "started"],
    ["refused", "refused"], ["server-by-admin", "refused"], ["declined", "refused"],
    ["start-failed", "failed"], ["not-found", "failed"], ["no-answer", "failed"], ["helper-too-old", "failed"],
    ["channel-error", "failed"], [undefined, "failed"],
  ];
  for (const [outcome, status] of cases) {
    await t.test(String(outcome), () => assert.equal(recentStatus(outcome), status));
  }
});

test("an entry says how it ended without naming its file a second time", async (t) => {
  // [what, entry, what it says]
  const cases = [
    ["a started document", { fileName: "Plan Q3.docx", title: "Word started · Plan Q3.docx" }, "Word started"],
    ["German", { fileName: "Plan Q3.docx", title: "Word gestartet · Plan Q3.docx" }, "Word gestartet"],
    ["a name that holds the separator", { fileName: "a · b.xlsx", title: "Not opened · a · b.xlsx" }, "Not opened"],
    ["a title that names no file", { fileName: "x.docx", title: "Something else" }, "Something else"],
    ["no file name", { fileName: "", title: "Folder opened · " }, "Folder opened · "],
    ["an entry of an older version without a title", { fileName: "x.docx" }, ""],
  ];
  for (const [what, given, says] of cases) {
    await t.test(what, () => assert.equal(recentSummary(given), says));
  }
});
