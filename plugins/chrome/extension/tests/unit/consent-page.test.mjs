// The question window's page: Open is enabled only a moment after the
// window shows (again after it was out of view, after any key press and any
// change of the focus), so a double-click on the link or keys a page got the
// user to press cannot land on it; Cancel has the focus; Escape is Cancel;
// the file's name is escaped and shortened; a question the background no
// longer has shows nothing to answer.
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
    // A click as a browser gives it: none on a disabled button.
    press() { if (!this.disabled) this.listeners.click?.({ type: "click", target: this }); },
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
    windowListeners: {},
    fireWindow: (type) => page.windowListeners[type]({ type }),
    // A key pressed where the focus is.
    key: (key, repeat = false) => page.fire("keydown", { key, repeat, target: page.document.activeElement }),
    // The focus moved to an element, as Tab or a script moves it.
    moveFocus: (id) => {
      const from = page.document.activeElement;
      page.document.activeElement = elements[id];
      page.fire("focusout", { target: from });
      page.fire("focusin", { target: elements[id] });
    },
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
  globalThis.window = {
    close: () => { page.closed = true; },
    addEventListener: (type, listener) => { page.windowListeners[type] = listener; },
  };
  const { openDelayMs } = await import(`../../src/pages/consent/consent.js?load=${loads++}`);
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

test("Open is disabled again for the whole delay after any key press or change of the focus", async (t) => {
  const ready = ({ tick, openDelayMs }) => tick(openDelayMs);
  // [what, the steps after Open was ready, Open disabled right after them, and once a moment less than
  //  the delay has passed, and once the delay has passed]
  const cases = [
    ["a letter", ({ page }) => page.key("a"), [true, true, false]],
    ["Enter on Cancel", ({ page }) => page.key("Enter"), [true, true, false]],
    ["Tab", ({ page }) => page.key("Tab"), [true, true, false]],
    ["the focus moves to Open", ({ page }) => page.moveFocus("open"), [true, true, false]],
    ["the focus moves back to Cancel", ({ page }) => page.moveFocus("cancel"), [true, true, false]],
    ["the window loses the focus", ({ page }) => page.fireWindow("blur"), [true, true, false]],
    ["the window gets the focus", ({ page }) => page.fireWindow("focus"), [true, true, false]],
    ["Enter held down on Open", ({ page }) => {
      page.document.activeElement = page.elements.open;
      page.key("Enter", true);
    }, [true, true, false]],
    // The user's own key on a ready Open goes through: Open stays enabled for the click it makes.
    ["Enter on a ready Open", ({ page }) => {
      page.document.activeElement = page.elements.open;
      page.key("Enter");
    }, [false, false, false]],
    ["Space on a ready Open", ({ page }) => {
      page.document.activeElement = page.elements.open;
      page.key(" ");
    }, [false, false, false]],
  ];
  for (const [what, steps, disabled] of cases) {
    await t.test(what, async (t) => {
      const loaded = await loadPage(t, asked);
      ready(loaded);
      steps(loaded);
      const seen = [loaded.page.elements.open.disabled];
      loaded.tick(loaded.openDelayMs - 1);
      seen.push(loaded.page.elements.open.disabled);
      loaded.tick(1);
      seen.push(loaded.page.elements.open.disabled);
      assert.deepEqual(seen, disabled);
    });
  }
});

test("keys a page got the user to press do not answer for them", async (t) => {
  // [what, the keys (and focus moves) after the window showed, the answers sent]
  const cases = [
    ["Enter at once, then Tab and Enter", ({ page, tick }) => {
      page.key("Enter");
      tick(300);
      page.key("Tab");
      page.moveFocus("open");
      tick(300);
      page.key("Enter");
      page.elements.open.press();
    }, []],
    ["Tab to Open and Enter, after Open was ready", ({ page, tick, openDelayMs }) => {
      tick(openDelayMs);
      page.key("Tab");
      page.moveFocus("open");
      tick(200);
      page.key("Enter");
      page.elements.open.press();
    }, []],
    ["Enter held down on Open", ({ page, tick, openDelayMs }) => {
      page.moveFocus("open");
      for (let step = 0; step < 5; step++) {
        tick(openDelayMs / 2);
        page.key("Enter", step > 0);
        page.elements.open.press();
      }
    }, []],
    // The user's own choice: Tab to Open, a moment, Enter.
    ["Tab to Open, a moment, Enter", ({ page, tick, openDelayMs }) => {
      page.key("Tab");
      page.moveFocus("open");
      tick(openDelayMs);
      page.key("Enter");
      page.elements.open.press();
    }, [{ id: "q1", open: true }]],
  ];
  for (const [what, act, expected] of cases) {
    await t.test(what, async (t) => {
      const loaded = await loadPage(t, asked);
      act(loaded);
      await new Promise(setImmediate);
      assert.deepEqual(answers(), expected);
    });
  }
});

test("the file's name is shown escaped and, when long, shortened in the middle", async (t) => {
  const long = `${"Quarterly report ".repeat(8)}final.docx`;
  // [the name the background gives, what the window shows]
  const cases = [
    ["Q3 Report.docx", "Q3 Report.docx"],
    ["Invoice\u202Excod.docx", "Invoice\\u{202E}xcod.docx"],
    ["a\u200Bb\nc.docx", "a\\u{200B}b\\u{A}c.docx"],
    [long, `${long.slice(0, 53)}…${long.slice(-26)}`],
  ];
  for (const [fileName, shown] of cases) {
    await t.test(JSON.stringify(fileName), async (t) => {
      const { page } = await loadPage(t, { ...asked, fileName });
      assert.equal(page.elements.document.textContent, `consentDocument ${shown}`);
      assert.ok(Array.from(shown).length <= 80 || shown.includes("\\u{"), shown);
    });
  }
});

test("the window shows the server in both forms and the document, and gives the user's answer once", async (t) => {
  // [what, the user's act, the answers sent]
  const cases = [
    ["Open", ({ page, tick, openDelayMs }) => { tick(openDelayMs); page.elements.open.press(); }, [{ id: "q1", open: true }]],
    ["Open before it is ready", ({ page, tick, openDelayMs }) => { tick(openDelayMs - 1); page.elements.open.press(); }, []],
    ["Cancel", ({ page }) => page.elements.cancel.listeners.click(), [{ id: "q1", open: false }]],
    ["Escape", ({ page }) => page.fire("keydown", { key: "Escape" }), [{ id: "q1", open: false }]],
    ["Cancel, then Open", ({ page, tick, openDelayMs }) => {
      page.elements.cancel.listeners.click();
      tick(openDelayMs);
      page.elements.open.listeners.click();
    }, [{ id: "q1", open: false }]],
    ["another key", ({ page }) => page.key("Enter"), []],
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
