// Every road to opening a link is one: a click with the mouse, Enter on a
// link (which browsers deliver as a click) and the context menu all hand the
// page's link to the background in the same message, and nothing but
// opening.js asks the helper to open a link, after the plan and the user.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";

import { contentScriptFiles } from "../../src/rules/content_scripts.js";

const src = new URL("../../src/", import.meta.url);
const read = (file) => readFileSync(new URL(file, src), "utf8");
const href = "file://attacker.example/share/Q3%20Report.docx";

// content.js in a frame of its own: the page's window, a link, and an
// extension API that notes every message to the background.
function loadContentScript(linkHref = href, selection = "", framed = false) {
  const listeners = {};
  const sent = [];
  const backgroundListeners = [];
  const notices = [];
  const chipOpens = [];
  const actions = [];
  const window = {
    addEventListener: (type, listener, capture) => {
      assert.equal(capture, true, `${type} is seen in the capture phase`);
      listeners[type] = listener;
    },
  };
  window.parent = window;
  window.top = framed ? {} : window;
  const context = vm.createContext({
    window,
    location: { href: "http://intranet.example/docs/", ancestorOrigins: [] },
    Node: { ELEMENT_NODE: 1 },
    TextEncoder,
    chrome: {
      runtime: {
        id: "extension",
        sendMessage: async (message) => { sent.push(message); return { outcome: "success", tone: "success" }; },
        onMessage: { addListener: (listener) => backgroundListeners.push(listener) },
      },
      i18n: { getMessage: (key) => key },
    },
    crypto,
    // The notices: what each request's notice shows last, in order.
    docbridgeNotice: {
      show: (id, shown) => notices.push({ id, ...shown }),
      close: (id) => notices.push({ id, closed: true }),
      state: (id) => notices.findLast((shown) => shown.id === id) ?? null,
      announce() {},
      copy: async () => true,
      onAction: (act) => actions.push(act),
    },
    // The Open chip beside a path written as text: its click hands content.js the path.
    docbridgeChip: { watch: (onOpen) => { chipOpens.push(onOpen); } },
    getSelection: () => ({ toString: () => selection }),
  });
  context.globalThis = context;
  window.getSelection = context.getSelection;
  // The content script as the background registers it where the chip is
  // off (the chip is the stand-in above); notice.js leaves the stand-in
  // notice as it is.
  for (const file of contentScriptFiles(false)) vm.runInContext(read(file), context, { filename: file });
  const link = { nodeType: 1, matches: () => true, getAttribute: (name) => (name === "href" ? linkHref : null) };
  return { listeners, sent, backgroundListeners, link, notices, chipOpens, actions };
}

// What was sent, each request's id checked and left out.
function sentWithoutIds(frame) {
  return JSON.parse(JSON.stringify(frame.sent)).map(({ request, next, ...rest }) => {
    for (const id of [request, next]) if (id !== undefined) assert.match(id, /^[0-9a-f]{32}$/);
    return rest;
  });
}

const event = (link, members) => ({
  isTrusted: true, button: 0, detail: 1, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false,
  composedPath: () => [{ nodeType: 3 }, link], preventDefault() { this.prevented = true; }, ...members,
});

test("a click, Enter on a link and the context menu send the background the same message", async (t) => {
  // [road, what the user does]
  const roads = [
    ["a click", ({ listeners, link }) => listeners.click(event(link, {}))],
    // Enter on a focused link: a click event with no mouse behind it.
    ["Enter on the link", ({ listeners, link }) => listeners.click(event(link, { detail: 0 }))],
    // The menu's click comes from the background with the browser's idea of
    // the link (Firefox drops the server of a file: URL); the page's
    // attribute is what counts.
    ["the context menu", ({ listeners, backgroundListeners, link }) => {
      listeners.contextmenu(event(link, { button: 2 }));
      for (const listener of backgroundListeners) {
        listener({ type: "open-context-link", linkUrl: "file:///share/Q3%20Report.docx" }, { id: "extension" }, () => {});
      }
    }],
  ];
  for (const [road, act] of roads) {
    await t.test(road, () => {
      const frame = loadContentScript();
      act(frame);
      assert.deepEqual(sentWithoutIds(frame), [{ type: "open-link", href, frames: { depth: 0, ancestors: [] } }]);
    });
  }
});

test("what the user did not do sends nothing", async (t) => {
  const roads = [
    ["a page script's click()", ({ listeners, link }) => listeners.click(event(link, { isTrusted: false }))],
    ["a middle click", ({ listeners, link }) => listeners.click(event(link, { button: 1 }))],
    ["a click with Ctrl", ({ listeners, link }) => listeners.click(event(link, { ctrlKey: true }))],
    ["another extension's message", ({ listeners, backgroundListeners, link }) => {
      listeners.contextmenu(event(link, {}));
      for (const listener of backgroundListeners) listener({ type: "open-context-link", linkUrl: href }, { id: "another" }, () => {});
    }],
  ];
  for (const [road, act] of roads) {
    await t.test(road, () => {
      const frame = loadContentScript();
      act(frame);
      assert.deepEqual(frame.sent, []);
    });
  }
});

test("a frame's notices go to the top frame through the background; the top frame shows its own", async () => {
  const framed = loadContentScript(href, "", true);
  framed.listeners.click(event(framed.link, {}));
  await new Promise((resolve) => setImmediate(resolve));
  const [relayed, opened, answer] = framed.sent;
  assert.deepEqual([relayed.type, opened.type, answer.type], ["notice-relay", "open-link", "notice-relay"]);
  assert.equal(relayed.request, opened.request);
  assert.equal(answer.request, opened.request, "the answer goes to the same notice");
  assert.deepEqual([relayed.state.tone, answer.state.tone], ["pending", "success"]);
  assert.deepEqual(framed.notices, []);

  const top = loadContentScript();
  top.listeners.click(event(top.link, {}));
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(top.sent.map((message) => message.type), ["open-link"]);
  assert.deepEqual(top.notices.map((notice) => [notice.id, notice.tone]), [[top.sent[0].request, "pending"], [top.sent[0].request, "success"]]);
});

test("no code but rules/opening.js asks the helper to open a link", () => {
  const files = readdirSync(src, { recursive: true }).filter((file) => file.endsWith(".js") && !file.startsWith("vendor"));
  const asking = files.filter((file) => /\bopenMessage\(|"(?:open-ms-link|open-folder|show-in-folder)"/.test(read(file)));
  assert.deepEqual(asking.sort(), ["rules/native.js", "rules/opening.js"]);
  // native.js only writes the message.
  assert.equal(read("rules/native.js").match(/\bopenMessage\(/g)?.length ?? 0, 0);
});

test("a click on a folder or on any file goes to the background as a document's does", async (t) => {
  for (const linkHref of ["file://fs01/share/Projects/", "file://fs01/share/Minutes.pdf", "\\\\fs01\\tools\\setup.exe",
    "file://///fs01/share/Five.docx"]) {
    await t.test(linkHref, () => {
      const frame = loadContentScript(linkHref);
      const click = event(frame.link, {});
      frame.listeners.click(click);
      assert.ok(click.prevented);
      assert.deepEqual(sentWithoutIds(frame), [{ type: "open-link", href: linkHref, frames: { depth: 0, ancestors: [] } }]);
    });
  }
});

test("\"Show in folder\" from the context menu and from the notice asks for the file in its folder", async (t) => {
  const shown = { type: "open-link", href, frames: { depth: 0, ancestors: [] }, show: true };
  await t.test("the context menu", () => {
    const frame = loadContentScript();
    frame.listeners.contextmenu(event(frame.link, { button: 2 }));
    for (const listener of frame.backgroundListeners) {
      listener({ type: "open-context-link", linkUrl: "file:///share/Q3%20Report.docx", show: true }, { id: "extension" }, () => {});
    }
    assert.deepEqual(sentWithoutIds(frame), [shown]);
  });
  await t.test("the notice, after the document opened: the background acts on the request it kept", async () => {
    const frame = loadContentScript();
    frame.listeners.click(event(frame.link, {}));
    await new Promise((resolve) => setImmediate(resolve));
    const { id } = frame.notices.at(-1);
    assert.equal(id, frame.sent[0].request, "the notice is the request's");
    frame.actions.forEach((act) => act(id, "show-folder"));
    const [, asked] = frame.sent;
    assert.equal(asked.request, id);
    assert.notEqual(asked.next, id, "the file shown in its folder is a request of its own");
    assert.deepEqual(sentWithoutIds(frame).slice(1), [{ type: "notice-action", action: "show-folder", frames: { depth: 0, ancestors: [] } }]);
    assert.ok(frame.notices.some((notice) => notice.id === asked.next && notice.tone === "pending"), "its notice says so at once");
  });
});

test("Try again shows the request's first state again, then the background's answer, in the same notice", async () => {
  const frame = loadContentScript();
  frame.listeners.click(event(frame.link, {}));
  await new Promise((resolve) => setImmediate(resolve));
  const { id } = frame.notices.at(-1);
  const before = frame.notices.length;
  frame.actions.forEach((act) => act(id, "retry"));
  await new Promise((resolve) => setImmediate(resolve));
  const shown = frame.notices.slice(before);
  assert.deepEqual(shown.map((notice) => [notice.id, notice.tone, notice.title]),
    [[id, "pending", "noticeStarting"], [id, "success", undefined]]);
  assert.deepEqual(sentWithoutIds(frame).at(-1), { type: "notice-action", action: "retry", frames: { depth: 0, ancestors: [] } });
});

test("a path written as text, by the Open chip or the menu's \"Open this path\", goes as a link to it does", async (t) => {
  const path = "\\\\fs01\\share\\Q3Report.docx";
  const sent = [{ type: "open-link", href: path, frames: { depth: 0, ancestors: [] } }];
  // [road, selection in the frame, what the user does, the messages sent]
  const roads = [
    ["a link to it", "", (frame) => frame.listeners.click(event({ ...frame.link, getAttribute: () => path }, {})), sent],
    ["the Open chip", "", (frame) => frame.chipOpens.forEach((open) => open(path)), sent],
    ["the menu, the frame's selection", ` ${path}.\n`, (frame) => frame.backgroundListeners.forEach((listener) =>
      listener({ type: "open-context-path", selectionText: "shortened" }, { id: "extension" }, () => {})), sent],
    ["the menu, the browser's selection text", "", (frame) => frame.backgroundListeners.forEach((listener) =>
      listener({ type: "open-context-path", selectionText: path }, { id: "extension" }, () => {})), sent],
    ["the menu, a selection that is no path", "See the plan", (frame) => frame.backgroundListeners.forEach((listener) =>
      listener({ type: "open-context-path", selectionText: "See the plan" }, { id: "extension" }, () => {})), []],
    ["another extension's message", path, (frame) => frame.backgroundListeners.forEach((listener) =>
      listener({ type: "open-context-path", selectionText: path }, { id: "another" }, () => {})), []],
  ];
  for (const [road, selection, act, expected] of roads) {
    await t.test(road, () => {
      const frame = loadContentScript(href, selection);
      act(frame);
      assert.deepEqual(sentWithoutIds(frame), expected);
    });
  }
});
