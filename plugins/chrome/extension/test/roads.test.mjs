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
function loadContentScript() {
  const listeners = {};
  const sent = [];
  const backgroundListeners = [];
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
    docbridgeNotice: { show() {}, hide() {} },
  });
  context.globalThis = context;
  for (const file of ["office_extensions.js", "link.js", "content.js"]) vm.runInContext(read(file), context, { filename: file });
  const link = { nodeType: 1, matches: () => true, getAttribute: (name) => (name === "href" ? href : null) };
  return { listeners, sent, backgroundListeners, link };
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
  const asking = files.filter((file) => /\bopenMessage\(|"open-ms-link"/.test(read(file)));
  assert.deepEqual(asking.sort(), ["native.js", "opening.js"]);
  // native.js only writes the message.
  assert.equal(read("native.js").match(/\bopenMessage\(/g)?.length ?? 0, 0);
});
