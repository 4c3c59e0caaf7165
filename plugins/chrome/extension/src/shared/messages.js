// Every runtime message of the extension, in one table: its type, and who
// may send it. The background's router (background/router.js) acts on a
// message only from the senders its row names, checked once there
// (rules/sender.js senderIs); the pages and the content script answer only
// what the background sends them. A message whose answer can fail names the
// code the background answers with ({ failed: code }), which the pages turn
// into a sentence (pages/common.js problemSentence), never an exception's text.
//
// Senders:
//   content     a content script of this extension, in a tab
//   frame       one in a frame below the top of its tab
//   page        one of the extension's pages (popup, options, question window)
//   question    the question window (pages/consent/)
//   background  the background
//
// A plain script, as content scripts cannot be modules: it puts its table
// on the global object of whoever loads it (the content script, and the
// modules through rules/sender.js).
"use strict";
globalThis.docbridgeMessages ??= Object.freeze({
  // A click on a link to open, from a content script ({ type, href, frames,
  // show, request }), or "Recent documents" in the popup opening one again
  // ({ type, href, show }).
  openLink: Object.freeze({ type: "open-link", from: ["content", "page"], failure: "not-opened" }),
  // A button of a notice, in the top frame ({ type, request, action, frames, next? }).
  noticeAction: Object.freeze({ type: "notice-action", from: ["content"], failure: "not-opened" }),
  // A frame's notice, for the top frame of its tab ({ type, request, state }).
  noticeRelay: Object.freeze({ type: "notice-relay", from: ["frame"] }),
  // Turns a site of the user's list on or off ({ type, site: "http://127.0.0.1",
  // on, tabId? }); dev-ids.json names it for tests.
  setUserSite: Object.freeze({ type: "set-user-site", from: ["page"], failure: "not-saved" }),
  // The user's switch for the Open chip ({ type, on }).
  setPathChips: Object.freeze({ type: "set-path-chips", from: ["page"], failure: "not-saved" }),
  // Takes back the user's agreement to a file server ({ type, server }); an
  // agreement is given only in the question window.
  forgetServer: Object.freeze({ type: "forget-server", from: ["page"], failure: "not-saved" }),
  // Opens the administrator's help address ({ type }; the address is the policy's).
  openHelp: Object.freeze({ type: "open-help", from: ["page"], failure: "not-opened" }),
  // The question window asks what to show ({ type, id }) and gives the
  // user's answer ({ type, id, open }).
  question: Object.freeze({ type: "consent-question", from: ["question"] }),
  answer: Object.freeze({ type: "consent-answer", from: ["question"] }),

  // From the background to the extension's pages: a list changed.
  userSitesChanged: Object.freeze({ type: "user-sites-changed", from: ["background"] }),
  userServersChanged: Object.freeze({ type: "user-servers-changed", from: ["background"] }),
  // From the background to a content script: a frame's notice for the top
  // frame ({ type, request, state }), and the context menu's clicks.
  noticeShow: Object.freeze({ type: "notice-show", from: ["background"] }),
  openContextLink: Object.freeze({ type: "open-context-link", from: ["background"] }),
  openContextPath: Object.freeze({ type: "open-context-path", from: ["background"] }),
});
