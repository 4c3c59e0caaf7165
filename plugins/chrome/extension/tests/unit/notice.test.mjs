// The notice stack (src/content/notice.js) in a DOM of its own (jsdom): one notice
// per request that changes in place, success that goes by itself while
// errors stay, a pause while the pointer or the focus is in the stack,
// Escape, the one live region, the language and the corner it takes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { JSDOM } from "jsdom";

import { getMessageFor } from "./i18n.mjs";

const source = readFileSync(new URL("../../src/content/notice.js", import.meta.url), "utf8");

// A page with a button in it, loaded, notice.js run in it, and a clock that
// moves only when the test says so.
async function page({ locale = "en", controlAt = () => null } = {}) {
  const dom = new JSDOM('<!doctype html><html lang="en"><body><button id="page-button">Edit page</button></body></html>',
    { runScripts: "outside-only", pretendToBeVisual: true });
  const { window } = dom;
  await new Promise((resolve) => window.addEventListener("load", resolve));
  let now = 0;
  let nextTimer = 1;
  const timers = new Map();
  window.setTimeout = (run, ms) => {
    timers.set(nextTimer, { at: now + ms, run });
    return nextTimer++;
  };
  window.clearTimeout = (id) => timers.delete(id);
  window.Date = { now: () => now };
  const advance = (ms) => {
    const end = now + ms;
    for (;;) {
      const due = [...timers].filter(([, timer]) => timer.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      timers.delete(due[0]);
      now = due[1].at;
      due[1].run();
    }
    now = end;
  };
  window.document.elementFromPoint = (x, y) => controlAt(x, y, window);
  window.docbridgeApi = { i18n: { getMessage: getMessageFor(locale) } };
  window.eval(source);
  const notice = window.docbridgeNotice;
  const host = window.document.querySelector("zelvora-docbridge-notice");
  const root = host.shadowRoot;
  const card = (id) => root.querySelector(`li[data-request="${id}"]`);
  return { window, notice, host, root, card, advance, ids: () => [...root.querySelectorAll("li")].map((li) => li.dataset.request) };
}

const pending = { tone: "pending", outcome: "opening", title: "Word is starting… · Plan Q3.docx" };
const success = { tone: "success", outcome: "success", title: "Word started · Plan Q3.docx", detail: "From the file server fs01." };
const stillStarting = { tone: "pending", outcome: "timeout", title: "Word is still starting… · Plan Q3.docx", detail: "Wait." };
const error = {
  tone: "error", outcome: "not-found", title: "Not opened · Plan Q3.docx", detail: "It is not installed; tell IT.",
  forIt: "Code: not-found. To check this computer, run: zelvora-docbridge-install doctor --extension-id abc",
  actions: [{ name: "help", label: "Get help" }],
};
const declined = { tone: "info", outcome: "declined", title: "Not opened · Plan Q3.docx", detail: "You chose not to." };

test("each request has a notice of its own that changes in place, newest last", async () => {
  const { notice, host, card, ids } = await page();
  notice.show("a", pending);
  notice.show("b", { ...pending, title: "Excel is starting… · Budget.xlsx" });
  notice.show("a", success);
  assert.deepEqual(ids(), ["a", "b"]);
  assert.equal(card("a").dataset.docbridgeNotice, "success");
  assert.ok(card("a").textContent.includes("Word started · Plan Q3.docx"));
  assert.equal(card("b").dataset.docbridgeNotice, "pending");
  assert.deepEqual([host.dataset.docbridgeNotice, host.dataset.outcome], ["success", "success"], "the host shows the state last shown");
  notice.show("c", error);
  assert.deepEqual(ids(), ["a", "b", "c"]);
});

test("success and a declined server go by themselves, still-starting later; errors and requests on their way stay", async (t) => {
  // [state, ms it stays; null: until closed]
  const cases = [[success, 8000], [declined, 8000], [stillStarting, 30000], [error, null], [pending, null]];
  for (const [state, stays] of cases) {
    await t.test(state.outcome, async () => {
      const { notice, card, advance, host } = await page();
      notice.show("a", state);
      advance((stays ?? 3_600_000) - 1);
      assert.ok(card("a"), "still there");
      advance(1);
      assert.equal(card("a") === null, stays !== null);
      if (stays !== null) assert.equal(host.dataset.docbridgeNotice, undefined, "no notice left to report");
    });
  }
});

test("a state that replaces another starts its own time: a still-starting document that opens goes after success's", async () => {
  const { notice, card, advance } = await page();
  notice.show("a", stillStarting);
  advance(29_000);
  notice.show("a", success);
  advance(7_999);
  assert.ok(card("a"));
  advance(1);
  assert.equal(card("a"), null);
});

test("the pointer over the stack or the focus in it holds every notice; afterwards they go", async (t) => {
  const holds = [
    ["pointer", ({ root }, window) => root.querySelector("section").dispatchEvent(new window.Event("pointerenter")),
      ({ root }, window) => root.querySelector("section").dispatchEvent(new window.Event("pointerleave"))],
    ["focus", ({ card }) => card("a").querySelector("button.close").focus(),
      ({ window }) => window.document.getElementById("page-button").focus()],
  ];
  for (const [what, enter, leave] of holds) {
    await t.test(what, async () => {
      const shown = await page();
      const { notice, card, advance, window } = shown;
      notice.show("a", success);
      notice.show("b", success);
      advance(5_000);
      enter(shown, window);
      advance(60_000);
      assert.ok(card("a") && card("b"), "held");
      leave(shown, window);
      advance(2_999);
      assert.ok(card("a"), "the time left runs on");
      advance(1);
      assert.equal(card("a"), null);
      assert.equal(card("b"), null);
    });
  }
});

test("Escape in a notice closes it and gives the focus back; elsewhere it does nothing", async () => {
  const { notice, card, window, root } = await page();
  notice.show("a", error);
  notice.show("b", error);
  const before = window.document.getElementById("page-button");
  before.focus();
  const button = card("a").querySelector("summary");
  button.focus();
  assert.equal(root.activeElement, button);
  button.dispatchEvent(new window.KeyboardEvent("keydown", { key: "Escape", bubbles: true, composed: true }));
  assert.equal(card("a"), null);
  assert.ok(card("b"), "only the notice the focus was in");
  assert.equal(window.document.activeElement, before);
  window.document.body.dispatchEvent(new window.KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  assert.ok(card("b"));
  card("b").querySelector("button.close").click();
  assert.equal(card("b"), null, "the × closes it too");
});

test("nothing takes the focus, and a page's click() on a button asks nothing", async () => {
  const { notice, card, window } = await page();
  const asked = [];
  notice.onAction((id, name) => asked.push([id, name]));
  window.document.getElementById("page-button").focus();
  notice.show("a", pending);
  notice.show("a", error);
  assert.equal(window.document.activeElement.id, "page-button");
  card("a").querySelector('[data-docbridge-action="help"]').click();
  assert.deepEqual(asked, []);
});

test("errors are compact: the details for IT start closed", async () => {
  const { notice, card } = await page();
  notice.show("a", error);
  const details = card("a").querySelector("details");
  assert.equal(details.open, false);
  assert.ok(details.textContent.includes("Code: not-found."));
  assert.equal(details.querySelector("code").textContent, "zelvora-docbridge-install doctor --extension-id abc",
    "the command on a line of its own");
  assert.equal(card("a").querySelector("details").hidden, false);
  notice.show("b", success);
  assert.equal(card("b").querySelector("details").hidden, true, "none where there is nothing for IT");
});

test("one live region, there before the first notice, reads each state; the texts' own language", async (t) => {
  for (const locale of ["en", "de"]) {
    await t.test(locale, async () => {
      const { notice, root } = await page({ locale });
      const live = root.querySelector("[role=status]");
      assert.ok(live, "made with the page");
      assert.equal(live.getAttribute("aria-live"), "polite");
      assert.equal(live.textContent, "");
      assert.equal(root.querySelector("section").lang, locale);
      notice.show("a", pending);
      assert.equal(live.textContent, pending.title);
      notice.show("a", error);
      assert.equal(live.textContent, `${error.title}. ${error.detail}`, "no details for IT read out");
      notice.show("b", error);
      assert.notEqual(live.textContent, `${error.title}. ${error.detail}`, "the same text again is changed, to be read again");
      assert.equal(root.querySelectorAll("[role=status]").length, 1);
      assert.equal(root.querySelector("[role=status]"), live);
    });
  }
});

test("the stack takes the bottom corner with fewer of the page's controls", async (t) => {
  // [where the page has controls, the side taken]
  const cases = [["nowhere", () => false, "right"], ["bottom right", (x, width) => x > width / 2, "left"],
    ["bottom left", (x, width) => x < width / 2, "right"], ["both", () => true, "right"]];
  for (const [where, hasControl, side] of cases) {
    await t.test(where, async () => {
      const { notice, host } = await page({
        controlAt: (x, y, window) => (hasControl(x, window.innerWidth) ? window.document.getElementById("page-button") : window.document.body),
      });
      notice.show("a", pending);
      assert.equal(host.dataset.side, side);
    });
  }
});

test("at most four notices that go by themselves: the oldest of them goes first; errors stay", async () => {
  const { notice, ids } = await page();
  notice.show("e", error);
  for (const id of ["s1", "s2", "s3", "s4", "s5"]) notice.show(id, success);
  assert.deepEqual(ids(), ["e", "s2", "s3", "s4", "s5"]);
});

test("copying where the page has no Clipboard API: the copy command on a field of the notice's own, the focus kept", async () => {
  const { notice, card, window, root } = await page();
  notice.show("a", { ...success, actions: [{ name: "copy-path", label: "Copy path" }] });
  const button = card("a").querySelector('[data-docbridge-action="copy-path"]');
  button.focus();
  const copied = [];
  window.document.execCommand = (command) => {
    const field = root.querySelector("textarea");
    copied.push([command, field.value.slice(field.selectionStart, field.selectionEnd)]);
    return true;
  };
  assert.equal(await notice.copy("\\\\fs01\\share\\Plan Q3.docx"), true);
  assert.deepEqual(copied, [["copy", "\\\\fs01\\share\\Plan Q3.docx"]]);
  assert.equal(root.querySelector("textarea"), null, "the field is gone");
  assert.equal(root.activeElement, button);
  assert.equal(window.document.querySelectorAll("textarea").length, 0, "nothing was put into the page");
});

test("a notice closed by the pointer resting on it leaves no pause behind for the next", async () => {
  const { notice, card, root, window, advance } = await page();
  notice.show("a", error);
  root.querySelector("section").dispatchEvent(new window.Event("pointerenter"));
  card("a").querySelector("button.close").click();
  notice.show("b", success);
  advance(8000);
  assert.equal(card("b"), null);
});
