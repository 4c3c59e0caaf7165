// The first file of the content script, and the browser API for every part
// of the extension: Firefox names it "browser", Chromium "chrome"; in
// Manifest V3 both return promises.
//
// Content scripts cannot be modules, so the content script's files share
// what they define through globals, each file defining one, in the order
// the background registers them (rules/content_scripts.js):
//   shared/browser_api.js        docbridgeApi               the browser API
//   shared/messages.js           docbridgeMessages          the messages and their senders
//   shared/office_extensions.js  docbridgeOfficeExtensions  the helper's file extensions
//   shared/link.js               docbridgeLink              what a link means
//   shared/text_path.js          docbridgeTextPath          paths written as text
//   shared/notice_titles.js      docbridgeNoticeTitles      a request's kind, its notice's titles
//   content/notice.js            docbridgeNotice            the notices (top frame)
//   content/chip.js              docbridgeChip              the Open chip, where it is on
//   content/content.js           docbridgeContent           the clicks (set once it runs)
// The background and the extension's pages import shared/api.js, which reads the
// same global.
"use strict";
globalThis.docbridgeApi ??= globalThis.browser ?? globalThis.chrome;
