// Paths written as text: which are found around the pointer, and what is
// left alone.
import assert from "node:assert/strict";
import { test } from "node:test";

import "../../src/shared/office_extensions.js";
import "../../src/shared/link.js";
import "../../src/shared/text_path.js";

const { pathAt, pathIn } = globalThis.docbridgeTextPath;
const { fileLinkFor, linkTarget } = globalThis.docbridgeLink;

// The text with "|" where the pointer rests (the caret offset); the path
// found there, or null.
const cases = [
  ["\\\\fs01\\share\\pl|an.docx", "\\\\fs01\\share\\plan.docx"],
  ["|\\\\fs01\\share\\plan.docx", "\\\\fs01\\share\\plan.docx"],
  ["\\\\fs01\\share\\plan.docx|", "\\\\fs01\\share\\plan.docx"],
  ["See \\\\fs01\\sh|are\\plan.docx for the plan.", "\\\\fs01\\share\\plan.docx"],
  ["S:\\Projects\\pl|an.docx", "S:\\Projects\\plan.docx"],
  ["s:/Projects/pl|an.xlsx", "s:/Projects/plan.xlsx"],
  ["file://fs01/share/pl|an.docx", "file://fs01/share/plan.docx"],
  ["FILE:///C:/Users/a/pl|an.pptx", "FILE:///C:/Users/a/plan.pptx"],
  // Within a file URL the drive is part of it.
  ["file:///C:/Us|ers/a/plan.pptx", "file:///C:/Users/a/plan.pptx"],
  ["\\\\fs01\\share\\Pro|jects\\", "\\\\fs01\\share\\Projects\\"],
  // Punctuation and brackets around it are not part of it.
  ["Open \\\\fs01\\share\\pl|an.docx.", "\\\\fs01\\share\\plan.docx"],
  ["(see S:\\Projects\\pl|an.docx), then", "S:\\Projects\\plan.docx"],
  ["(\\\\fs01\\share\\plan (2).docx)", null],
  ["\\\\fs01\\share\\plan(2).do|cx", "\\\\fs01\\share\\plan(2).docx"],
  ["\"S:\\Projects\\pl|an.docx\"", "S:\\Projects\\plan.docx"],
  ["<\\\\fs01\\share\\pl|an.docx>", "\\\\fs01\\share\\plan.docx"],
  ["path:\\\\fs01\\share\\pl|an.docx", "\\\\fs01\\share\\plan.docx"],
  ["\u201c\\\\fs01\\share\\pl|an.docx\u201d", "\\\\fs01\\share\\plan.docx"],
  // Whitespace ends a path: the words after a space are not its name.
  ["S:\\Projects\\Q3 Rep|ort.docx", null],
  ["S:\\Projects\\Q|3 Report.docx", "S:\\Projects\\Q3"],
  ["\\\\fs01\\share\\plan.docx\u00a0ne|xt", null],
  // The pointer on the words around it, not on the path.
  ["Se|e \\\\fs01\\share\\plan.docx", null],
  ["|(S:\\Projects\\plan.docx)", null],
  ["(|S:\\Projects\\plan.docx)", "S:\\Projects\\plan.docx"],
  // Look-alikes.
  ["C|:", null],
  ["C:|\\", null],
  ["\\|\\", null],
  ["\\\\fs|01", null],
  ["\\\\fs01\\|", null],
  ["\\\\\\fs01\\sh|are\\plan.docx", null],
  ["http://intranet.example/pl|an.docx", null],
  ["https://intranet.example/C:/pl|an.docx", null],
  ["at 10:|30 in room a\\b", null],
  ["a\\|b", null],
  ["ab\\\\fs01\\share\\pl|an.docx", null],
  ["xC:\\Projects\\pl|an.docx", null],
  ["file:|", null],
  ["file://|", null],
  ["myfile://fs01/share/pl|an.docx", null],
  ["", null],
];

test("a path written as text, found around the pointer", async (t) => {
  for (const [written, expected] of cases) {
    await t.test(JSON.stringify(written), () => {
      const offset = written.indexOf("|");
      const text = written.slice(0, offset) + written.slice(offset + 1);
      const found = pathAt(text, offset);
      assert.equal(found?.path ?? null, expected);
      if (found) assert.equal(text.slice(found.start, found.end), found.path);
    });
  }
});

test("what is not a caret position finds nothing", async (t) => {
  const text = "\\\\fs01\\share\\plan.docx";
  // [text, offset]
  const cases = [[text, -1], [text, text.length + 1], [text, 1.5], [text, Number.NaN], [null, 0], [42, 0]];
  for (const [value, offset] of cases) {
    await t.test(`${JSON.stringify(value)} at ${offset}`, () => assert.equal(pathAt(value, offset), null));
  }
});

test("a long text around the pointer is not scanned to its ends", () => {
  const text = "S:\\" + "a".repeat(5000) + ".docx";
  assert.equal(pathAt(text, 10), null);
});

test("a selection names a path when it is one", async (t) => {
  // [selected text, the path or null]
  const cases = [
    ["\\\\fs01\\share\\plan.docx", "\\\\fs01\\share\\plan.docx"],
    ["  S:\\Projects\\plan.docx\n", "S:\\Projects\\plan.docx"],
    ["\\\\fs01\\share\\plan.docx.", "\\\\fs01\\share\\plan.docx"],
    ["file://fs01/share/plan.docx)", "file://fs01/share/plan.docx"],
    ["See \\\\fs01\\share\\plan.docx", null],
    ["\\\\fs01\\share\\plan.docx and more", null],
    ["S:\\Projects\\Q3 Report.docx", null],
    ["http://intranet.example/plan.docx", null],
    ["C:", null],
    ["", null],
    [undefined, null],
  ];
  for (const [selected, expected] of cases) {
    await t.test(JSON.stringify(selected) ?? "undefined", () => assert.equal(pathIn(selected), expected));
  }
});

test("a path found is the file URL a pasted link names", async (t) => {
  // [path as written, its kind, its file URL]
  const cases = [
    ["\\\\fs01\\share\\plan.docx", "office", "file://fs01/share/plan.docx"],
    ["S:\\Projects\\plan.docx", "office", "file:///S:/Projects/plan.docx"],
    ["file://fs01/share/Projects/", "folder", "file://fs01/share/Projects/"],
    ["\\\\fs01\\share\\notes.txt", "file", "file://fs01/share/notes.txt"],
  ];
  for (const [path, kind, fileUrl] of cases) {
    await t.test(path, () => {
      const target = fileLinkFor(linkTarget(pathIn(path), "https://intranet.example/"));
      assert.equal(target.kind, kind);
      assert.equal(target.fileUrl, fileUrl);
    });
  }
});
