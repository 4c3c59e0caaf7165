// The road for message types an older desktop helper does not know: one
// message over a port, the first reply or "no answer" by a time limit, the
// port always disconnected; and what the helper's plan for a link says.
import assert from "node:assert/strict";
import { test } from "node:test";

import { answerLimitMs, firstReply, linkPlanOf, planMessage } from "../src/native.js";

// A runtime.Port as far as firstReply uses it; the test plays the helper.
function fakePort({ failPost = false } = {}) {
  const listeners = { message: [], disconnect: [] };
  const port = {
    sent: [],
    disconnects: 0,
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
    exit: () => listeners.disconnect.forEach((listener) => listener(port)),
  };
  return port;
}

const plan = { type: "link-plan", payload: '{"verdict":"refused","code":"query-not-allowed"}' };
const later = { type: "link-plan", payload: '{"verdict":"open","application":"word"}' };
const noAnswer = { noAnswer: true };

// [what the helper does after the message went out, the result]
const helpers = [
  ["answers at once", (port) => port.answer(plan), { reply: plan }],
  ["answers twice", (port) => { port.answer(plan); port.answer(later); }, { reply: plan }],
  ["answers just before the limit", (port, tick) => { tick(answerLimitMs - 1); port.answer(plan); }, { reply: plan }],
  ["never answers (an older helper)", (port, tick) => tick(answerLimitMs), noAnswer],
  ["answers after the limit", (port, tick) => { tick(answerLimitMs); port.answer(plan); }, noAnswer],
  ["ends without answering", (port) => port.exit(), noAnswer],
  ["ends after answering", (port) => { port.answer(plan); port.exit(); }, { reply: plan }],
];

test("one message over a port: the first reply or no answer, and the port disconnected", async (t) => {
  for (const [what, helper, expected] of helpers) {
    await t.test(what, async (t) => {
      t.mock.timers.enable({ apis: ["setTimeout"] });
      const port = fakePort();
      const message = planMessage("ms-word:ofe|u|file://fs01/a.docx?v=1");
      const result = firstReply(() => port, message, answerLimitMs);
      helper(port, (ms) => t.mock.timers.tick(ms));
      assert.deepEqual(await result, expected);
      assert.deepEqual(port.sent, [{ type: "plan-link", payload: "ms-word:ofe|u|file://fs01/a.docx?v=1" }]);
      assert.equal(port.disconnects, 1);
    });
  }
});

test("no answer before the time limit is waited for", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const port = fakePort();
  let settled = null;
  firstReply(() => port, planMessage("x"), answerLimitMs).then((result) => { settled = result; });
  t.mock.timers.tick(answerLimitMs - 1);
  await new Promise(setImmediate);
  assert.equal(settled, null);
  assert.equal(port.disconnects, 0);
  t.mock.timers.tick(1);
  await new Promise(setImmediate);
  assert.deepEqual(settled, noAnswer);
  assert.equal(port.disconnects, 1);
});

test("a port that cannot be opened or used is no answer", async () => {
  assert.deepEqual(await firstReply(() => { throw new Error("no nativeMessaging"); }, planMessage("x"), answerLimitMs), noAnswer);
  const port = fakePort({ failPost: true });
  assert.deepEqual(await firstReply(() => port, planMessage("x"), answerLimitMs), noAnswer);
  assert.equal(port.disconnects, 1);
});

const planOf = (payload) => ({ reply: { type: "link-plan", payload } });

// [what came back for plan-link, the plan read from it (null: none)]
const plans = [
  [planOf('{"verdict":"open","application":"excel"}'), { verdict: "open", application: "excel" }],
  [planOf('{"verdict":"refused","code":"file-server-not-allowed"}'), { verdict: "refused", code: "file-server-not-allowed" }],
  // Members added later are ignored.
  [planOf('{"verdict":"refused","code":"path-dot-segment","server":"fs01","since":3}'), { verdict: "refused", code: "path-dot-segment" }],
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
  [planOf(JSON.stringify({ verdict: "refused", code: "a".repeat(64) })), { verdict: "refused", code: "a".repeat(64) }],
];

test("the helper's plan for a link, read from its link-plan reply", async (t) => {
  for (const [result, expected] of plans) {
    await t.test(JSON.stringify(result), () => assert.deepEqual(linkPlanOf(result), expected));
  }
});
