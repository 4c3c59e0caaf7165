// The background's one message listener (src/background/router.js): each
// message only from the senders the table names, and a failure answered
// with a code, never the exception's text.
import { test } from "node:test";
import assert from "node:assert/strict";

import { router } from "../../src/background/router.js";
import { messages } from "../../src/rules/sender.js";

const id = "abcdefghijklmnopabcdefghijklmnop";
const base = `chrome-extension://${id}/`;
const where = { extensionId: id, extensionUrl: base, questionUrl: `${base}pages/consent/consent.html` };
const senders = {
  top: { id, url: "http://intranet.example/", origin: "http://intranet.example", tab: { id: 1 }, frameId: 0 },
  frame: { id, url: "http://intranet.example/f", origin: "http://intranet.example", tab: { id: 1 }, frameId: 4 },
  popup: { id, url: `${base}pages/popup/popup.html` },
  options: { id, url: `${base}pages/options/options.html`, tab: { id: 2 }, frameId: 0 },
  question: { id, url: `${base}pages/consent/consent.html?id=1` },
  other: { id: "ponmlkjihgfedcbaponmlkjihgfedcba", url: "http://intranet.example/", tab: { id: 1 }, frameId: 0 },
  page: { url: "http://intranet.example/" },
};

// Sends `message` from `sender` through a router whose every handler
// answers its own name; gives the answer, or "none" when no handler took it.
async function send(message, sender, handle = (name) => name) {
  const names = Object.keys(messages).filter((name) => !messages[name].from.includes("background"));
  const listener = router(Object.fromEntries(names.map((name) => [name, () => handle(name)])), where);
  let answer = "none";
  const answered = new Promise((resolve) => {
    if (!listener(message, sender, (value) => { answer = value; resolve(); })) resolve();
  });
  await answered;
  return answer;
}

test("each message is taken only from the senders its row names", async (t) => {
  // [message, the senders it is taken from]
  const cases = [
    ["openLink", ["top", "frame", "popup", "options", "question"]],
    ["noticeAction", ["top", "frame"]],
    ["noticeRelay", ["frame"]],
    ["setUserSite", ["popup", "options", "question"]],
    ["setPathChips", ["popup", "options", "question"]],
    ["forgetServer", ["popup", "options", "question"]],
    ["openHelp", ["popup", "options", "question"]],
    ["question", ["question"]],
    ["answer", ["question"]],
    ["userSitesChanged", []],
    ["noticeShow", []],
  ];
  for (const [name, from] of cases) {
    for (const [who, sender] of Object.entries(senders)) {
      await t.test(`${name} from ${who}`, async () => {
        assert.equal(await send({ type: messages[name].type }, sender), from.includes(who) ? name : "none");
      });
    }
  }
});

test("a message of no known type is left alone", async () => {
  assert.equal(await send({ type: "open-everything" }, senders.popup), "none");
  assert.equal(await send(null, senders.popup), "none");
});

test("a handler that fails is answered with its row's code, never its error's text", async (t) => {
  const secret = "QuotaExceededError: C:\\Users\\someone";
  // [message, how the handler fails]
  const cases = [
    ["setUserSite", () => Promise.reject(new Error(secret))],
    ["openHelp", () => { throw new Error(secret); }],
    ["openLink", () => Promise.reject(new Error(secret))],
  ];
  const logged = [];
  t.mock.method(console, "error", (...args) => logged.push(args));
  for (const [name, fail] of cases) {
    await t.test(name, async () => {
      const answer = await send({ type: messages[name].type }, senders.options, fail);
      assert.deepEqual(answer, { failed: messages[name].failure });
    });
  }
  assert.equal(logged.length, cases.length, "each failure is in the console");
});

test("a handler with no answer leaves the channel closed", async () => {
  assert.equal(await send({ type: messages.answer.type }, senders.question, () => undefined), "none");
});

test("the router takes no message the background only sends", () => {
  assert.throws(() => router({ noticeShow: () => true }, where), /noticeShow/);
  assert.throws(() => router({ noSuchMessage: () => true }, where), /noSuchMessage/);
});
