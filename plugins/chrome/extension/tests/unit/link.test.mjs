// Which links the extension takes over, and the Office link each becomes.
import assert from "node:assert/strict";
import { test } from "node:test";

import "../../src/shared/office_extensions.js";
import "../../src/shared/link.js";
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

// What a link leads to, by its shape alone: [href attribute, kind or null, the file URL, the name shown].
// The helper's plan decides whether anything happens; a file that is not an
// Office document is only ever shown in its folder.
const fileLinks = [
  ["file://fs01/share/Projects/", "folder", "file://fs01/share/Projects/", "Projects"],
  ["\\\\fs01\\share\\Team Projects\\", "folder", "file://fs01/share/Team%20Projects/", "Team Projects"],
  ["file://///fs01/share/Projects/", "folder", "file://fs01/share/Projects/", "Projects"],
  ["S:\\Projects\\", "folder", "file:///S:/Projects/", "Projects"],
  ["file:///C:/", "folder", "file:///C:/", "C:"],
  ["file://fs01/share/Minutes.pdf", "file", "file://fs01/share/Minutes.pdf", "Minutes.pdf"],
  ["file://fs01/tools/setup.exe", "file", "file://fs01/tools/setup.exe", "setup.exe"],
  ["\\\\fs01\\tools\\run.bat", "file", "file://fs01/tools/run.bat", "run.bat"],
  ["file://fs01/share/plan.docx.lnk", "file", "file://fs01/share/plan.docx.lnk", "plan.docx.lnk"],
  ["file://fs01/share/Projects", "file", "file://fs01/share/Projects", "Projects"],
  // The helper refuses these; the user is told why. "localhost" never gives way to a server after it.
  ["file://localhost/\\\\attacker.example\\share\\", "folder", "file://localhost///attacker.example/share/", "share"],
  ["file:////localhost/fs01/tools/run.bat", "file", "file:////localhost/fs01/tools/run.bat", "run.bat"],
  ["file://fs01/share/Projects/?x", "folder", "file://fs01/share/Projects/?x", "Projects"],
  ["file://fs01/share/a.pdf#page=2", "file", "file://fs01/share/a.pdf#page=2", "a.pdf"],
  // Office documents, in every form written, stay Office documents.
  ["file://fs01/share/REPORT.DOCX", "office", "file://fs01/share/REPORT.DOCX", "REPORT.DOCX"],
  ["file://///fs01/share/Five.docx", "office", "file://fs01/share/Five.docx", "Five.docx"],
  ["\\\\fs01\\share\\Bare.docx", "office", "file://fs01/share/Bare.docx", "Bare.docx"],
  ["ms-word:ofe|u|file://fs01/share/a.docx", "office", "file://fs01/share/a.docx", "a.docx"],
  // Everything else keeps the browser's behaviour.
  ["https://intranet.example/Projects/", null],
  ["Projects/", null],
  ["ms-word:ofe|u|https://sharepoint.example/plan.docx", null],
  ["mailto:someone@example.com", null],
  ["", null],
];

test("a link leads to an Office document, a folder or another file", async (t) => {
  const { fileLinkFor } = globalThis.docbridgeLink;
  for (const [href, kind, fileUrl, fileName] of fileLinks) {
    await t.test(JSON.stringify(href), () => {
      const target = fileLinkFor(linkTarget(href, share));
      if (kind === null) {
        assert.equal(target, null);
        return;
      }
      assert.deepEqual([target?.kind, target.fileUrl, target.fileName], [kind, fileUrl, fileName]);
      if (kind === "office") assert.equal(target.link, officeLinkFor(linkTarget(href, share)).link);
    });
  }
});
