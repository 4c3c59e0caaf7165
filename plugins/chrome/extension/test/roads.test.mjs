// Every road to opening a link is one: a click with the mouse, Enter on a
// link (which browsers deliver as a click) and the context menu all hand the
// page's link to the background in the same message, and nothing but
// opening.js asks the helper to open a link, after the plan and the user.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";

const src = new URL("../src/", import.meta.url);
const read = (file) => readFileSync(new URL(file, src), "utf8");
const href = "file://attacker.example/share/Q3%20Report.docx";

// content.js in a frame of its own: the page's window, a link, and an
// extension API that notes every message to the background.
function loadContentScript(linkHref = href, selection = "") {
  const listeners = {};
  const sent = [];
  const backgroundListeners = [];
  const notices = [];
  const chipOpens = [];
  const window = {
    addEventListener: (type, listener, capture) => {
      assert.equal(capture, true, `${type} is seen in the capture phase`);
      listeners[type] = listener;
    },
  };
  window.parent = window;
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
    docbridgeNotice: { show: (shown) => notices.push(shown), hide() {} },
    // The Open chip beside a path written as text: its click hands content.js the path.
    docbridgeChip: { watch: (onOpen) => { chipOpens.push(onOpen); } },
    getSelection: () => ({ toString: () => selection }),
  });
  context.globalThis = context;
  window.getSelection = context.getSelection;
  for (const file of ["office_extensions.js", "link.js", "text_path.js", "content.js"]) {
    vm.runInContext(read(file), context, { filename: file });
  }
  const link = { nodeType: 1, matches: () => true, getAttribute: (name) => (name === "href" ? linkHref : null) };
  return { listeners, sent, backgroundListeners, link, notices, chipOpens };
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
      assert.deepEqual(JSON.parse(JSON.stringify(frame.sent)), [{ type: "open-link", href, frames: { depth: 0, ancestors: [] } }]);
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

test("no code but opening.js asks the helper to open a link", () => {
  const files = readdirSync(src, { recursive: true }).filter((file) => file.endsWith(".js") && !file.startsWith("vendor"));
  const asking = files.filter((file) => /\bopenMessage\(|"(?:open-ms-link|open-folder|show-in-folder)"/.test(read(file)));
  assert.deepEqual(asking.sort(), ["native.js", "opening.js"]);
  // native.js only writes the message.
  assert.equal(read("native.js").match(/\bopenMessage\(/g)?.length ?? 0, 0);
});

test("a click on a folder or on any file goes to the background as a document's does", async (t) => {
  for (const linkHref of ["file://fs01/share/Projects/", "file://fs01/share/Minutes.pdf", "\\\\fs01\\tools\\setup.exe",
    "file://///fs01/share/Five.docx"]) {
    await t.test(linkHref, () => {
      const frame = loadContentScript(linkHref);
      const click = event(frame.link, {});
      frame.listeners.click(click);
      assert.ok(click.prevented);
      assert.deepEqual(JSON.parse(JSON.stringify(frame.sent)), [{ type: "open-link", href: linkHref, frames: { depth: 0, ancestors: [] } }]);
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
    assert.deepEqual(JSON.parse(JSON.stringify(frame.sent)), [shown]);
  });
  await t.test("the notice, after the document opened", async () => {
    const frame = loadContentScript();
    frame.listeners.click(event(frame.link, {}));
    await new Promise((resolve) => setImmediate(resolve));
    const action = frame.notices.at(-1).action;
    assert.equal(action?.name, "show-folder");
    action.run();
    assert.deepEqual(JSON.parse(JSON.stringify(frame.sent.slice(1))), [shown]);
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(frame.notices.at(-1).action, undefined, "a file shown in its folder offers no more");
  });
  await t.test("a folder's notice offers none", async () => {
    const frame = loadContentScript("file://fs01/share/Projects/");
    frame.listeners.click(event(frame.link, {}));
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(frame.notices.at(-1).action, undefined);
  });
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
      assert.deepEqual(JSON.parse(JSON.stringify(frame.sent)), expected);
    });
  }
});
