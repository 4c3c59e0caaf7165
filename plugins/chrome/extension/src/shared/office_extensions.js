// Generated from plugins/chrome/native/src/rules/office_extensions.json by
// tools/office-extensions.mjs: edit the data file and run that, not this file.
//
// The Office file extensions the desktop helper opens, by application. A
// plain script, as content scripts cannot be modules: it puts the table on
// the global object of whoever loads it, before link.js.
"use strict";
globalThis.docbridgeOfficeExtensions = Object.freeze({
  doc: "word", dot: "word", docx: "word", docm: "word", dotx: "word", dotm: "word", docb: "word",
  xls: "excel", xlt: "excel", xlm: "excel", xlsx: "excel", xlsm: "excel", xltx: "excel", xltm: "excel", xlsb: "excel",
  ppt: "powerpoint", pot: "powerpoint", pps: "powerpoint", pptx: "powerpoint", pptm: "powerpoint", potx: "powerpoint", potm: "powerpoint", ppsx: "powerpoint", ppsm: "powerpoint", sldx: "powerpoint", sldm: "powerpoint",
});
