// The road to the desktop helper for a link: messages over a port, each
// reply in turn or "no answer" by a time limit, the port always
// disconnected; what the helper's plan for a link says, and what its first
// answer tells about the helper.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  answerLimitMs, checkHelperOn, conversation, firstAnswerOf, linkPlanOf, planMessage, testMessage,
} from "../../src/rules/native.js";

// A runtime.Port as far as a conversation uses it; the test plays the helper.
function fakePort({ failPost = false } = {}) {
  const listeners = { message: [], disconnect: [] };
  const port = {
    sent: [],
    disconnects: 0,
    error: null,
    onMessage: { addListener: (listener) => listeners.message.push(listener) },
    onDisconnect: { addListener: (listener) => listeners.disconnect.push(listener) },
    postMessage(message) {
      if (failPost) throw new Error("Attempting to use a disconnected port object");
      port.sent.push(message);
    },
    disconnect() {
      port.disconnects += 1;
    },
    answer: (reply) => listeners.message.forEach((listener) => listener(reply)),
    // Firefox names why on the port, Chromium in runtime.lastError (given to conversation).
    exit: (why = null) => {
      port.error = why && { message: why };
      listeners.disconnect.forEach((listener) => listener(port));
    },
  };
  return port;
}

const plan = { type: "link-plan", payload: '{"verdict":"refused","code":"query-not-allowed"}' };
const later = { type: "link-plan", payload: '{"verdict":"open","application":"word"}' };
const noAnswer = { noAnswer: true };

// [what the helper does after the message went out, the first result, the second]
const helpers = [
  ["answers at once", (port) => port.answer(plan), { reply: plan }, noAnswer],
  ["answers twice", (port) => { port.answer(plan); port.answer(later); }, { reply: plan }, { reply: later }],
  ["answers just before the limit", (port, tick) => { tick(answerLimitMs - 1); port.answer(plan); }, { reply: plan }, noAnswer],
  ["never answers (a helper that hangs)", (port, tick) => tick(answerLimitMs), noAnswer, noAnswer],
  ["answers after the limit", (port, tick) => { tick(answerLimitMs); port.answer(plan); }, noAnswer, { reply: plan }],
  ["ends without answering, the browser saying why", (port) => port.exit("Native host has exited."),
    { error: "Native host has exited." }, { error: "Native host has exited." }],
  ["ends without answering, the browser saying nothing", (port) => port.exit(), { error: "" }, { error: "" }],
  ["ends after answering", (port) => { port.answer(plan); port.exit(); }, { reply: plan }, { error: "" }],
];

test("a conversation over a port: each reply in turn, no answer by the limit, the port disconnected", async (t) => {
  for (const [what, helper, first, second] of helpers) {
    await t.test(what, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const port = fakePort();
      const talk = conversation(() => port, () => undefined);
      talk.send(planMessage("ms-word:ofe|u|file://fs01/a.docx?v=1"));
      talk.send(testMessage());
      const result = talk.next(answerLimitMs);
      helper(port, (ms) => t.mock.timers.tick(ms));
      assert.deepEqual(await result, first);
      const next = talk.next(answerLimitMs);
      t.mock.timers.tick(answerLimitMs);
      assert.deepEqual(await next, second);
      talk.close();
      assert.deepEqual(port.sent, [{ type: "plan-link", payload: "ms-word:ofe|u|file://fs01/a.docx?v=1" }, { type: "test" }]);
      assert.equal(port.disconnects, 1);
    });
  }
});

test("no answer before the time limit is waited for", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const port = fakePort();
  const talk = conversation(() => port, () => undefined);
  talk.send(planMessage("x"));
  let settled = null;
  talk.next(answerLimitMs).then((result) => { settled = result; });
  t.mock.timers.tick(answerLimitMs - 1);
  await new Promise(setImmediate);
  assert.equal(settled, null);
  t.mock.timers.tick(1);
  await new Promise(setImmediate);
  assert.deepEqual(settled, noAnswer);
  assert.equal(port.disconnects, 0, "the caller closes it");
});

test("Chromium's reason for a closed port is read from runtime.lastError", async () => {
  const port = fakePort();
  const talk = conversation(() => port, () => ({ message: "Specified native messaging host not found." }));
  port.exit();
  assert.deepEqual(await talk.next(answerLimitMs), { error: "Specified native messaging host not found." });
});

test("a port that cannot be opened or used is closed, with the browser's words", async () => {
  const unopened = conversation(() => { throw new Error("no nativeMessaging"); }, () => undefined);
  unopened.send(planMessage("x"));
  assert.deepEqual(await unopened.next(answerLimitMs), { error: "no nativeMessaging" });
  unopened.close();
  const port = fakePort({ failPost: true });
  const talk = conversation(() => port, () => undefined);
  talk.send(planMessage("x"));
  assert.deepEqual(await talk.next(answerLimitMs), { error: "Attempting to use a disconnected port object" });
  talk.close();
  assert.equal(port.disconnects, 1);
});

const planOf = (payload) => ({ reply: { type: "link-plan", payload } });

// [what came back for plan-link, the plan read from it (null: none)]
const plans = [
  [planOf('{"verdict":"open","application":"excel"}'), { verdict: "open", application: "excel" }],
  [planOf('{"verdict":"refused","code":"file-server-not-allowed"}'), { verdict: "refused", code: "file-server-not-allowed" }],
  // The server a link names, as the helper wrote it, and where it stands.
  [planOf('{"verdict":"open","application":"word","policy":false,"server":"attacker.example","intranet":false,"needsConsent":true}'),
    { verdict: "open", application: "word", policy: false, server: "attacker.example", intranet: false, needsConsent: true }],
  [planOf('{"verdict":"open","application":"excel","policy":false,"server":"fs01","intranet":true,"needsConsent":false}'),
    { verdict: "open", application: "excel", policy: false, server: "fs01", intranet: true, needsConsent: false }],
  [planOf('{"verdict":"refused","code":"file-server-not-allowed","policy":true,"server":"attacker.example","needsConsent":false}'),
    { verdict: "refused", code: "file-server-not-allowed", policy: true, server: "attacker.example", needsConsent: false }],
  [planOf('{"verdict":"open","application":"word","policy":false}'), { verdict: "open", application: "word", policy: false }],
  [planOf('{"verdict":"open","application":"word","policy":false,"server":"b\u00fccher.example","needsConsent":true}'),
    { verdict: "open", application: "word", policy: false, server: "bücher.example", needsConsent: true }],
  // Members added later are ignored.
  [planOf('{"verdict":"refused","code":"path-dot-segment","server":"fs01","since":3}'), { verdict: "refused", code: "path-dot-segment", server: "fs01" }],
  [planOf('{"application":"word","verdict":"open","file":"file://fs01/a.docx"}'), { verdict: "open", application: "word" }],
  // No plan: an older helper, another reply, or one this version cannot read.
  [{ noAnswer: true }, null],
  [{ error: "Native host has exited." }, null],
  [{ reply: undefined }, null],
  [{ reply: { type: "error", payload: "Link is invalid" } }, null],
  [{ reply: { type: "link-plan", payload: { verdict: "refused", code: "empty-link" } } }, null],
  [planOf("not json"), null],
  [planOf("null"), null],
  [planOf('["refused"]'), null],
  [planOf('"refused"'), null],
  [planOf('{"verdict":"refused"}'), null],
  [planOf('{"verdict":"refused","code":7}'), null],
  [planOf('{"verdict":"open","application":"visio"}'), null],
  [planOf('{"verdict":"open"}'), null],
  [planOf('{"verdict":"later","code":"empty-link"}'), null],
  // A code is a word of the helper's table: nothing else is taken for one.
  [planOf('{"verdict":"refused","code":"$(calc)"}'), null],
  [planOf('{"verdict":"refused","code":"Query-Not-Allowed"}'), null],
  [planOf('{"verdict":"refused","code":"query not allowed"}'), null],
  [planOf('{"verdict":"refused","code":"-query"}'), null],
  [planOf('{"verdict":"refused","code":"query--x"}'), null],
  [planOf('{"verdict":"refused","code":""}'), null],
  [planOf(JSON.stringify({ verdict: "refused", code: "a".repeat(65) })), null],
  // A member of the wrong kind: the plan is not read at all.
  [planOf('{"verdict":"open","application":"word","policy":"false","server":"x.example","needsConsent":true}'), null],
  [planOf('{"verdict":"open","application":"word","policy":false,"server":"x.example","needsConsent":"no"}'), null],
  [planOf('{"verdict":"open","application":"word","policy":false,"server":"x.example","intranet":1,"needsConsent":false}'), null],
  [planOf('{"verdict":"open","application":"word","policy":false,"server":7,"needsConsent":true}'), null],
  [planOf('{"verdict":"open","application":"word","policy":false,"server":"","needsConsent":true}'), null],
  [planOf(JSON.stringify({ verdict: "open", application: "word", policy: false, server: "a".repeat(1025), needsConsent: true })), null],
  [planOf(JSON.stringify({ verdict: "refused", code: "a".repeat(64) })), { verdict: "refused", code: "a".repeat(64) }],
  // A folder's or a file's plan names the Windows path the shell is given.
  [planOf(JSON.stringify({ verdict: "open", path: "\\\\fs01\\share\\Projects\\", policy: false, server: "fs01", intranet: true, needsConsent: false })),
    { verdict: "open", path: "\\\\fs01\\share\\Projects\\", policy: false, server: "fs01", intranet: true, needsConsent: false }],
  [planOf('{"verdict":"open","path":"C:\\\\Docs\\\\a.pdf","policy":false}'), { verdict: "open", path: "C:\\Docs\\a.pdf", policy: false }],
  // An Office document's plan names its Windows path too; one that names none, or none
  // that can be used, is still its plan, without a path.
  [planOf(JSON.stringify({ verdict: "open", application: "word", path: "\\\\fs01\\share\\Q3.docx", policy: false, server: "fs01" })),
    { verdict: "open", application: "word", path: "\\\\fs01\\share\\Q3.docx", policy: false, server: "fs01" }],
  [planOf('{"verdict":"open","application":"excel","path":7}'), { verdict: "open", application: "excel" }],
  [planOf('{"verdict":"open","application":"excel","path":""}'), { verdict: "open", application: "excel" }],
  [planOf(JSON.stringify({ verdict: "refused", code: "path-control-character", path: "\\\\fs01\\share\\a\r\n.docx" })),
    { verdict: "refused", code: "path-control-character" }],
  [planOf('{"verdict":"open","path":""}'), null],
  [planOf('{"verdict":"open","path":7}'), null],
  [planOf(JSON.stringify({ verdict: "open", path: "C:\\" + "a".repeat(32767) })), null],
  [planOf('{"verdict":"refused","code":"windows-path-segment","policy":false}'), { verdict: "refused", code: "windows-path-segment", policy: false }],
];

test("the helper's plan for a link, read from its link-plan reply", async (t) => {
  for (const [result, expected] of plans) {
    await t.test(JSON.stringify(result), () => assert.deepEqual(linkPlanOf(result), expected));
  }
});

// [the first reply on a port that carried plan-link and then test, what it says]
const firstAnswers = [
  [planOf('{"verdict":"open","application":"word","policy":false}'), { plan: { verdict: "open", application: "word", policy: false } }],
  [planOf("not json"), { plan: null }],
  // A helper that does not know plan-link ignores it and answers test.
  [{ reply: { type: "success", payload: "v1" } }, { olderHelper: true }],
  [{ reply: { type: "success", payload: "v2" } }, { olderHelper: true }],
  [{ reply: { type: "success" } }, { unexpected: { type: "success" } }],
  [{ reply: { type: "error", payload: "Link is invalid" } }, { unexpected: { type: "error", payload: "Link is invalid" } }],
  [{ reply: null }, { unexpected: null }],
  [{ noAnswer: true }, { noAnswer: true }],
  [{ error: "Specified native messaging host not found." }, { error: "Specified native messaging host not found." }],
];

test("what the first answer tells about the helper", async (t) => {
  for (const [result, expected] of firstAnswers) {
    await t.test(JSON.stringify(result), () => assert.deepEqual(firstAnswerOf(result), expected));
  }
});

test("the pages' check of the helper: plan-link, then test's answer, and whether the helper is older than plan-link", async (t) => {
  const tested = { type: "success", payload: "v1" };
  const planned = { type: "link-plan", payload: '{"verdict":"refused","code":"empty-link"}' };
  // [what, the replies the helper gives in turn, the result]
  const cases = [
    ["a helper that plans links", [{ reply: planned }, { reply: tested }], { reply: tested }],
    ["a helper from before plan-link", [{ reply: tested }], { reply: tested, outdatedHelper: true }],
    ["a helper that says something else first", [{ reply: { type: "error", payload: "?" } }], { reply: { type: "error", payload: "?" } }],
    ["a helper that plans and then says nothing", [{ reply: planned }, { noAnswer: true }], { noAnswer: true }],
    ["no answer", [{ noAnswer: true }], { noAnswer: true }],
    ["no helper", [{ error: "Specified native messaging host not found." }], { error: "Specified native messaging host not found." }],
  ];
  for (const [what, replies, expected] of cases) {
    await t.test(what, async () => {
      const sent = [];
      let closed = false;
      const talk = () => ({
        send: (message) => sent.push(message),
        next: async (limitMs) => {
          assert.equal(limitMs, answerLimitMs);
          return replies.shift();
        },
        close: () => { closed = true; },
      });
      assert.deepEqual(await checkHelperOn(talk), expected);
      assert.deepEqual(sent, [planMessage(""), testMessage()]);
      assert.ok(closed, "the port is closed, and the helper ends");
    });
  }
});
