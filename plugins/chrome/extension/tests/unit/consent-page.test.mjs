// The question window's page: Open is enabled only a moment after the
// window shows (again after it was out of view), so a double-click on the
// link cannot land on it; Cancel has the focus; Escape is Cancel; a
// question the background no longer has shows nothing to answer.
import assert from "node:assert/strict";
import { test } from "node:test";

// The browser as the page sees it; each case loads the page afresh.
const sent = [];
let question = null;
globalThis.chrome = {
  runtime: {
    sendMessage: async (message) => {
      sent.push(message);
      return message.type === "consent-question" ? question : undefined;
    },
  },
  i18n: { getMessage: (key, substitutions = []) => [key, ...[].concat(substitutions)].join(" ") },
};

function fakeDocument() {
  const listeners = {};
  const element = (id) => ({
    id, hidden: id === "question" || id === "gone", textContent: "", disabled: id === "open",
    listeners: {}, addEventListener(type, listener) { this.listeners[type] = listener; },
    focus() { page.document.activeElement = this; },
  });
  const elements = Object.fromEntries(["question", "document", "server", "network-name", "gone", "open", "cancel"]
    .map((id) => [id, element(id)]));
  const page = {
    elements,
    closed: false,
    document: {
      visibilityState: "visible", activeElement: null, documentElement: {},
      getElementById: (id) => elements[id],
      querySelectorAll: () => [],
      addEventListener: (type, listener) => { listeners[type] = listener; },
    },
    fire: (type, members = {}) => listeners[type]({ type, ...members }),
  };
  return page;
}

let loads = 0;
async function loadPage(t, shown) {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  sent.length = 0;
  question = shown;
  const page = fakeDocument();
  globalThis.document = page.document;
  globalThis.location = { search: "?id=q1" };
  globalThis.window = { close: () => { page.closed = true; } };
  const { openDelayMs } = await import(`../../src/consent/consent.js?load=${loads++}`);
  await new Promise(setImmediate);
  return { page, openDelayMs, tick: (ms) => t.mock.timers.tick(ms) };
}

const asked = { unicode: "bücher.example", ascii: "xn--bcher-kva.example", fileName: "Q3 Report.docx" };
const answers = () => sent.filter((message) => message.type === "consent-answer").map(({ id, open }) => ({ id, open }));

test("Open is enabled a moment after the window shows, and again after it was out of view", async (t) => {
  // [what, the steps after the page loaded, Open disabled at the end]
  const cases = [
    ["just shown", () => {}, true],
    ["a moment less than the delay", ({ tick, openDelayMs }) => tick(openDelayMs - 1), true],
    ["after the delay", ({ tick, openDelayMs }) => tick(openDelayMs), false],
    ["out of view", ({ page, tick, openDelayMs }) => {
      tick(openDelayMs);
      page.document.visibilityState = "hidden";
      page.fire("visibilitychange");
      tick(openDelayMs);
    }, true],
    ["back in view, a moment less than the delay", ({ page, tick, openDelayMs }) => {
      tick(openDelayMs);
      page.document.visibilityState = "hidden";
      page.fire("visibilitychange");
      page.document.visibilityState = "visible";
      page.fire("visibilitychange");
      tick(openDelayMs - 1);
    }, true],
  ];
  for (const [what, steps, disabled] of cases) {
    await t.test(what, async (t) => {
      const loaded = await loadPage(t, asked);
      steps(loaded);
      assert.equal(loaded.page.elements.open.disabled, disabled);
      assert.equal(loaded.page.document.activeElement?.id, "cancel");
    });
  }
});

test("the window shows the server in both forms and the document, and gives the user's answer once", async (t) => {
  // [what, the user's act, the answers sent]
  const cases = [
    ["Open", ({ page, tick, openDelayMs }) => { tick(openDelayMs); page.elements.open.listeners.click(); }, [{ id: "q1", open: true }]],
    ["Cancel", ({ page }) => page.elements.cancel.listeners.click(), [{ id: "q1", open: false }]],
    ["Escape", ({ page }) => page.fire("keydown", { key: "Escape" }), [{ id: "q1", open: false }]],
    ["Cancel, then Open", ({ page, tick, openDelayMs }) => {
      page.elements.cancel.listeners.click();
      tick(openDelayMs);
      page.elements.open.listeners.click();
    }, [{ id: "q1", open: false }]],
    ["another key", ({ page }) => page.fire("keydown", { key: "Enter" }), []],
  ];
  for (const [what, act, expected] of cases) {
    await t.test(what, async (t) => {
      const loaded = await loadPage(t, asked);
      const { elements } = loaded.page;
      assert.equal(elements.question.hidden, false);
      assert.equal(elements.server.textContent, "bücher.example");
      assert.equal(elements["network-name"].textContent, "consentNetworkName xn--bcher-kva.example");
      assert.equal(elements.document.textContent, "consentDocument Q3 Report.docx");
      act(loaded);
      await new Promise(setImmediate);
      assert.deepEqual(answers(), expected);
      assert.equal(loaded.page.closed, expected.length > 0);
    });
  }
});

test("a question the background no longer has offers nothing to answer", async (t) => {
  const { page, tick, openDelayMs } = await loadPage(t, null);
  tick(openDelayMs);
  assert.equal(page.elements.gone.hidden, false);
  assert.equal(page.elements.question.hidden, true);
  assert.equal(page.elements.open.disabled, true);
});
