// Links as pages write them, and what the extension makes of each: shared by
// the unit test and the check against the desktop helper's own validation.
// [href attribute, base URL, expected Office link or null (the browser keeps the link), application,
//  "refused" when the desktop helper refuses that link]
export const share = "http://intranet.example/page.html";
export const cases = [
  // Every kind, from a file share and from a local drive.
  ["file://fs01/projects/plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file:///C:/Docs/budget.xlsx", share, "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", "excel"],
  ["file://fs01/talks/deck.pptx", share, "ms-powerpoint:ofe|u|file://fs01/talks/deck.pptx", "powerpoint"],
  ["file://localhost/C:/Docs/old.doc", share, "ms-word:ofe|u|file://localhost/C:/Docs/old.doc", "word"],
  ["file://fs01/t/form.xltm", share, "ms-excel:ofe|u|file://fs01/t/form.xltm", "excel"],
  ["file://fs01/t/show.ppsx", share, "ms-powerpoint:ofe|u|file://fs01/t/show.ppsx", "powerpoint"],
  ["file://fs01/t/slide.sldm", share, "ms-powerpoint:ofe|u|file://fs01/t/slide.sldm", "powerpoint"],
  // Spellings a page may use: the URL parser's clean-up is done by hand.
  ["  file://fs01/projects/plan.docx\n", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file://fs01/pro\tjects/pl\nan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["FILE://fs01/projects/plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file:\\\\fs01\\projects\\plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file://\\\\fs01\\projects\\plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  // Any number of slashes names the share in its one plain form; a drive stays a drive.
  ["file:////fs01/projects/plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file://///fs01/projects/plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file:///\\\\fs01\\projects\\plan.docx", share, "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["file:////C:/Docs/budget.xlsx", share, "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", "excel"],
  ["file:C:\\Docs\\budget.xlsx", share, "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", "excel"],
  // Paths pasted as an href: a share, a drive.
  ["\\\\fs01\\share\\plan.docx", share, "ms-word:ofe|u|file://fs01/share/plan.docx", "word"],
  ["\\\\fs01\\Team Share\\Prüfung Q3.xlsx", share,
    "ms-excel:ofe|u|file://fs01/Team%20Share/Pr%C3%BCfung%20Q3.xlsx", "excel"],
  ["S:\\Projects\\plan.docx", share, "ms-word:ofe|u|file:///S:/Projects/plan.docx", "word"],
  ["s:/Projects/deck.pptx", share, "ms-powerpoint:ofe|u|file:///s:/Projects/deck.pptx", "powerpoint"],
  // A "#" in a name is written %23; a literal one ends the path, as in every URL.
  ["file://fs01/share/Plan%23Q3.docx", share, "ms-word:ofe|u|file://fs01/share/Plan%23Q3.docx", "word"],
  ["file:C:/Docs/budget.xlsx", share, "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", "excel"],
  ["file:/C:/Docs/budget.xlsx", share, "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", "excel"],
  // Encodings: kept as written, or encoded as a browser encodes them.
  ["file://fs01/share/Plan%20Q3.docx", share, "ms-word:ofe|u|file://fs01/share/Plan%20Q3.docx", "word"],
  ["file://fs01/share/Plan Q3.docx", share, "ms-word:ofe|u|file://fs01/share/Plan%20Q3.docx", "word"],
  ["file://fs01/share/Prüfung.xlsx", share, "ms-excel:ofe|u|file://fs01/share/Pr%C3%BCfung.xlsx", "excel"],
  ["file://fs01/share/日本.pptx", share, "ms-powerpoint:ofe|u|file://fs01/share/%E6%97%A5%E6%9C%AC.pptx", "powerpoint"],
  ["file://fs01/share/😀.docx", share, "ms-word:ofe|u|file://fs01/share/%F0%9F%98%80.docx", "word"],
  ["file://fs01/share/\ud800.docx", share, "ms-word:ofe|u|file://fs01/share/%EF%BF%BD.docx", "word"],
  ["file://fs01/share/a\"b<c>`{}.docx", share, "ms-word:ofe|u|file://fs01/share/a%22b%3Cc%3E%60%7B%7D.docx", "word"],
  ["file://fs01/share/it's (1).docx", share, "ms-word:ofe|u|file://fs01/share/it's%20(1).docx", "word"],
  // The extension in any letter case, as the helper takes it; the file URL as written.
  ["file://fs01/share/PLAN.DOCX", share, "ms-word:ofe|u|file://fs01/share/PLAN.DOCX", "word"],
  ["file://fs01/share/plan.Xlsx", share, "ms-excel:ofe|u|file://fs01/share/plan.Xlsx", "excel"],
  // Forms the helper refuses are still taken over, so that the user hears why nothing opens.
  ["file://fs01/share/plan.docx?version=2", share, "ms-word:ofe|u|file://fs01/share/plan.docx?version=2", "word", "refused"],
  ["file://fs01/share/plan.docx#page=2", share, "ms-word:ofe|u|file://fs01/share/plan.docx#page=2", "word", "refused"],
  // Office links that carry a file URL: sent as written, the scheme in lower case.
  ["ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", share, "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", "excel"],
  ["ms-word:ofv|u|file://fs01/projects/plan.docx", share, "ms-word:ofv|u|file://fs01/projects/plan.docx", "word"],
  ["MS-PowerPoint:nft%7Cu%7Cfile://fs01/talks/deck.pptx", share, "ms-powerpoint:nft%7Cu%7Cfile://fs01/talks/deck.pptx", "powerpoint"],
  ["ms-word:ofe%7cu%7cfile://fs01/a.docx", share, "ms-word:ofe%7cu%7cfile://fs01/a.docx", "word"],
  // ... the application by the file's kind, as the helper decides it.
  ["ms-excel:ofe|u|file://fs01/projects/plan.docx", share, "ms-excel:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["ms-word:ofe|u|file://fs01/projects/notes.txt", share, "ms-word:ofe|u|file://fs01/projects/notes.txt", "word", "refused"],
  // Relative links against a file: base (rare: <base href="file://...">), the server kept.
  ["plan.docx", "file://fs01/projects/index.html", "ms-word:ofe|u|file://fs01/projects/plan.docx", "word"],
  ["../talks/deck.pptx", "file://fs01/projects/sub/index.html", "ms-powerpoint:ofe|u|file://fs01/projects/talks/deck.pptx", "powerpoint"],
  ["/other/plan.docx", "file://fs01/projects/index.html", "ms-word:ofe|u|file://fs01/other/plan.docx", "word"],
  ["//fs02/share/plan.docx", "file://fs01/projects/index.html", "ms-word:ofe|u|file://fs02/share/plan.docx", "word"],
  ["./a/./b/../plan.docx", "file:///C:/Docs/index.html", "ms-word:ofe|u|file:///C:/Docs/a/plan.docx", "word"],
  // Everything else keeps the browser's behaviour.
  ["file://fs01/share/report.pdf", share, null],
  ["file://fs01/share/", share, null],
  ["file://fs01/share/docx", share, null],
  ["file://fs01/share.docx/readme", share, null],
  ["//fs01/share/plan.docx", share, null],
  ["\\\\", share, null],
  ["file://fs01/share/plan.docx.lnk", share, null],
  ["file://fs01/share/constructor", share, null],
  ["file://fs01/share/a.__proto__", share, null],
  ["https://intranet.example/plan.docx", share, null],
  ["plan.docx", share, null],
  ["/files/plan.docx", share, null],
  ["mailto:someone@example.com", share, null],
  ["javascript:void(0)", share, null],
  ["ms-word:ofe|u|https://sharepoint.example/plan.docx", share, null],
  ["ms-word:plan.docx", share, null],
  ["ms-visio:ofe|u|file://fs01/plan.vsdx", share, null],
  ["", share, null],
];
