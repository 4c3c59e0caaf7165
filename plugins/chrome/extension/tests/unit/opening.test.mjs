// One click's link through the helper: the plan first, on a port, open-ms-link
// on the same port when the plan allows it, and the user asked first for a
// file server outside the intranet. The test plays the helper and the user.
import assert from "node:assert/strict";
import { test } from "node:test";

import { answerLimitMs } from "../../src/rules/native.js";
import { joinRepeats, openLink, pathToCopy, requestFor } from "../../src/rules/opening.js";

const link = "ms-word:ofe|u|file://attacker.example/share/Q3%20Report.docx";
const planReply = (plan) => ({ type: "link-plan", payload: JSON.stringify(plan) });
const opened = { type: "success", payload: "Office file opened successfully" };
const invalid = { type: "error", payload: "Link is invalid" };

// A helper as the browser starts one per port: `kind` "current" (answers
// plan-link with `plan`), "older" (ignores plan-link), "silent" or "missing";
// `openReply` is what it answers open-ms-link. Each start's messages are noted.
function fakeHelper(kind, plan, openReply = opened) {
  const starts = [];
  const talk = () => {
    const sent = [];
    const replies = [];
    let closed = false;
    starts.push(sent);
    return {
      send(message) {
        assert.ok(!closed, "nothing is sent on a closed port");
        sent.push(message.type);
        if (kind === "silent" || kind === "missing") return;
        if (message.type.startsWith("plan-") && kind === "current") replies.push(planReply(plan));
        if (message.type === "test") replies.push({ type: "success", payload: "v1" });
        if (["open-ms-link", "open-folder", "show-in-folder"].includes(message.type)) replies.push(openReply);
      },
      async next(limitMs) {
        assert.ok(limitMs >= answerLimitMs);
        if (kind === "missing") return { error: "Specified native messaging host not found." };
        return replies.length ? { reply: replies.shift() } : { noAnswer: true };
      },
      close() {
        closed = true;
      },
    };
  };
  return { starts, talk };
}

// The user: their answer for each question (undefined: must not be asked).
function fakeUser(answer, agreedBefore = []) {
  const user = { asked: [], agreed: [...agreedBefore] };
  user.deps = (allowUserServers) => ({
    allowUserServers: async () => allowUserServers,
    agreedServers: async () => [...user.agreed],
    ask: async (server) => {
      user.asked.push(server);
      assert.notEqual(answer, undefined, `asked about ${server}`);
      return answer;
    },
    agree: async (server) => { user.agreed.push(server); },
  });
  return user;
}

const foreign = { verdict: "open", application: "word", policy: false, server: "attacker.example", intranet: false, needsConsent: true };
const intranet = { verdict: "open", application: "word", policy: false, server: "fs01", intranet: true, needsConsent: false };
const refusedByPolicy = { verdict: "refused", code: "file-server-not-allowed", policy: true, server: "attacker.example", needsConsent: false };
const plan = ["plan-link", "test"];
const planAndOpen = [...plan, "open-ms-link"];

test("a link goes through the helper's plan and, for a server outside the intranet, the user", async (t) => {
  // [what, helper, allowUserServers, agreed before, the user's answer, messages per helper start,
  //  asked about, agreed after, result, server, accepted: the notice may offer to act on it again]
  const cases = [
    ["an intranet server opens at once, one helper for both messages", fakeHelper("current", intranet), true, [], undefined,
      [planAndOpen], [], [], { reply: opened }, "fs01", true],
    ["a local file opens at once", fakeHelper("current", { verdict: "open", application: "word", policy: false }), true, [],
      undefined, [planAndOpen], [], [], { reply: opened }, null, true],
    ["a foreign server: nothing before the user says Open, then a fresh plan and the link",
      fakeHelper("current", foreign), true, [], true, [plan, planAndOpen], ["attacker.example"], ["attacker.example"],
      { reply: opened }, "attacker.example", true],
    ["a foreign server, Cancel: nothing opens and nothing is kept", fakeHelper("current", foreign), true, [], false,
      [plan], ["attacker.example"], [], { declined: true }, "attacker.example", false],
    ["a foreign server agreed to before opens at once", fakeHelper("current", foreign), true, ["attacker.example"], undefined,
      [planAndOpen], [], ["attacker.example"], { reply: opened }, "attacker.example", true],
    ["allowUserServers false: no question, nothing opens", fakeHelper("current", foreign), false, ["attacker.example"],
      undefined, [plan], [], ["attacker.example"], { adminDecides: true }, "attacker.example", false],
    // The refusal goes to open-ms-link as well, which the helper logs for doctor --refused.
    ["a link the helper refuses is told from its plan", fakeHelper("current", refusedByPolicy, invalid), true, [], undefined,
      [planAndOpen], [], [], { reply: invalid }, null, false],
    // An older helper says nothing of servers: the server the extension reads in the link is
    // asked about, as any outside the intranet; nothing is known to be accepted.
    ["an older helper: the server is asked about, then the link goes to it", fakeHelper("older"), true, [], true,
      [plan, planAndOpen], ["attacker.example"], ["attacker.example"], { reply: opened }, "attacker.example", false],
    ["an older helper, Cancel: nothing opens", fakeHelper("older"), true, [], false, [plan], ["attacker.example"], [],
      { declined: true }, "attacker.example", false],
    ["an older helper, allowUserServers false: nothing opens", fakeHelper("older"), false, [], undefined, [plan], [], [],
      { adminDecides: true }, "attacker.example", false],
    ["an older helper's refusal", fakeHelper("older", null, invalid), true, ["attacker.example"], undefined, [planAndOpen], [],
      ["attacker.example"], { reply: invalid }, "attacker.example", false],
    ["a plan without servers counts as an older helper's", fakeHelper("current", { verdict: "open", application: "word" }),
      true, [], false, [plan], ["attacker.example"], [], { declined: true }, "attacker.example", false],
    // A helper that knows plan-link but says nothing in time may be slow on a
    // foreign server: that is never taken for an older helper.
    ["a silent helper opens nothing", fakeHelper("silent"), true, [], undefined, [plan], [], [], { unanswered: true }, null, false],
    ["no helper", fakeHelper("missing"), true, [], undefined, [plan], [], [],
      { error: "Specified native messaging host not found." }, null, false],
    ["a plan this version cannot read opens nothing", fakeHelper("current", { verdict: "open", application: "visio" }), true,
      [], undefined, [plan], [], [], { reply: planReply({ verdict: "open", application: "visio" }) }, null, false],
  ];
  for (const [what, helper, allowUserServers, agreedBefore, answer, starts, asked, agreedAfter, result, server, accepted] of cases) {
    await t.test(what, async () => {
      const user = fakeUser(answer, agreedBefore);
      const outcome = await openLink(link, { talk: helper.talk, ...user.deps(allowUserServers) });
      assert.deepEqual(helper.starts, starts);
      assert.deepEqual(user.asked, asked);
      assert.deepEqual(user.agreed, agreedAfter);
      assert.deepEqual(outcome.result, result);
      assert.equal(outcome.server, server);
      assert.equal(outcome.accepted, accepted);
      assert.equal(outcome.outdated, what.includes("older"));
    });
  }
});

test("with an older helper, a drive opens at once and a link of any other shape opens nothing", async (t) => {
  // [what, link (link.js's plain form), messages per helper start, result]
  const cases = [
    ["a drive", "ms-excel:ofe|u|file:///C:/Docs/budget.xlsx", [planAndOpen], { reply: opened }],
    ["a drive by localhost", "ms-word:ofe|u|file://localhost/C:/Docs/old.doc", [planAndOpen], { reply: opened }],
    ["a server after localhost", "ms-word:ofe|u|file://localhost///attacker.example/share/Q3.docx", [plan],
      { outdatedHelper: true }],
    ["text after @", "ms-word:ofe|u|file://fs01@attacker.example/share/x.docx", [plan], { outdatedHelper: true }],
    ["a device path", "ms-word:ofe|u|file://./UNC/attacker.example/share/x.docx", [plan], { outdatedHelper: true }],
  ];
  for (const [what, officeLink, starts, result] of cases) {
    await t.test(what, async () => {
      const helper = fakeHelper("older");
      const user = fakeUser(undefined);
      const outcome = await openLink(officeLink, { talk: helper.talk, ...user.deps(true) });
      assert.deepEqual(helper.starts, starts);
      assert.deepEqual(outcome.result, result);
      assert.deepEqual([outcome.server, outcome.accepted, outcome.outdated], [null, false, true]);
    });
  }
});

test("Open counts for that click even when the answer cannot be kept", async () => {
  const helper = fakeHelper("current", foreign);
  const user = fakeUser(true);
  const deps = { ...user.deps(true), agree: async () => { throw new Error("the database is gone"); } };
  const outcome = await openLink(link, { talk: helper.talk, ...deps });
  assert.deepEqual(helper.starts, [plan, planAndOpen]);
  assert.deepEqual(outcome.result, { reply: opened });
});

test("the user is asked once per click, whatever the second plan says", async () => {
  // A helper whose second plan names another server than the first.
  const first = fakeHelper("current", foreign);
  const second = fakeHelper("current", { ...foreign, server: "other.example" });
  let starts = 0;
  const user = fakeUser(true);
  const outcome = await openLink(link, { talk: () => (starts++ ? second : first).talk(), ...user.deps(true) });
  assert.deepEqual(user.asked, ["attacker.example"]);
  assert.deepEqual(outcome.result, { declined: true });
  assert.deepEqual(second.starts, [plan]);
});

test("clicks repeated on a link while it starts join the first; another link starts as usual", async (t) => {
  // [what, the keys clicked while the first is on its way, the starts expected, which joined]
  const cases = [
    ["a double-click starts one", ["a", "a"], ["a"], [false, true]],
    ["three impatient clicks start one", ["a", "a", "a"], ["a"], [false, true, true]],
    ["a second document clicked meanwhile starts too", ["a", "b"], ["a", "b"], [false, false]],
    ["a repeat after another document still joins its own", ["a", "b", "a"], ["a", "b"], [false, false, true]],
  ];
  for (const [what, keys, expectedStarts, expectedJoined] of cases) {
    await t.test(what, async () => {
      const run = joinRepeats();
      const starts = [];
      let finish;
      const gate = new Promise((resolve) => { finish = resolve; });
      const runs = keys.map((key) => run(key, async () => {
        starts.push(key);
        await gate;
        return `answer for ${key}`;
      }));
      finish();
      const answers = await Promise.all(runs.map((entry) => entry.done));
      assert.deepEqual(starts, expectedStarts);
      assert.deepEqual(runs.map((entry) => entry.joined), expectedJoined);
      assert.deepEqual(answers, keys.map((key) => `answer for ${key}`));
    });
  }
});

test("a link clicked again after its request ended starts again, also after a failure", async () => {
  const run = joinRepeats();
  const starts = [];
  await run("a", async () => { starts.push(1); throw new Error("the helper is gone"); }).done.catch(() => {});
  assert.equal(run("a", async () => { starts.push(2); }).joined, false);
  await run("a", async () => {}).done;
  await run("a", async () => { starts.push(3); }).done;
  assert.deepEqual(starts, [1, 2, 3]);
});

test("a folder opens, and any other file is shown in its folder, by the same road", async (t) => {
  const folderUrl = "file://attacker.example/share/Projects/";
  const fileUrl = "file://fs01/share/setup.exe";
  const shown = { type: "success", payload: "File shown in its folder" };
  const folderPlan = { verdict: "open", path: "\\\\attacker.example\\share\\Projects\\", policy: false,
    server: "attacker.example", intranet: false, needsConsent: true };
  const filePlan = { verdict: "open", path: "\\\\fs01\\share\\setup.exe", policy: false, server: "fs01", intranet: true,
    needsConsent: false };
  // [what, payload, kind, plan, the user's answer, messages per helper start, the payload sent each time]
  const cases = [
    ["a folder on a foreign server: asked first, as Explorer signs in to it too", folderUrl, "folder", folderPlan, true,
      [["plan-folder", "test"], ["plan-folder", "test", "open-folder"]]],
    ["a folder on a foreign server, Cancel: nothing opens", folderUrl, "folder", folderPlan, false, [["plan-folder", "test"]]],
    ["a program on the intranet is only shown in its folder", fileUrl, "show", filePlan, undefined,
      [["plan-show", "test", "show-in-folder"]]],
    // It would ignore the request as it ignored the plan.
    ["a helper from before folders is sent no request", folderUrl, "folder", null, undefined, [["plan-folder", "test"]]],
    ["a refused file is refused again, starting nothing", fileUrl, "show",
      { verdict: "refused", code: "windows-path-segment", policy: false }, undefined, [["plan-show", "test", "show-in-folder"]]],
  ];
  for (const [what, payload, kind, plan, answer, starts] of cases) {
    await t.test(what, async () => {
      const helper = fakeHelper(plan ? "current" : "older", plan, shown);
      const payloads = [];
      const talk = () => {
        const inner = helper.talk();
        return { ...inner, send: (message) => { payloads.push(message.payload); inner.send(message); } };
      };
      const outcome = await openLink(payload, { talk, ...fakeUser(answer).deps(true) }, kind);
      if (!plan) assert.deepEqual(outcome.result, { olderHelper: true });
      assert.deepEqual(helper.starts, starts);
      assert.deepEqual(payloads.filter((sent) => sent !== undefined), starts.flat().filter((type) => type !== "test").map(() => payload));
    });
  }
});

test("what goes to the helper for a link: a document, a folder, or a file shown in its folder", async (t) => {
  const office = { kind: "office", link: "ms-word:ofe|u|file://fs01/a.docx", fileUrl: "file://fs01/a.docx" };
  const folder = { kind: "folder", fileUrl: "file://fs01/share/Projects/" };
  const file = { kind: "file", fileUrl: "file://fs01/share/setup.exe" };
  // [what, link.js fileLinkFor's answer, the user asked to see it in its folder, the request]
  const cases = [
    ["an Office document opens", office, false, { kind: "office", payload: office.link }],
    ["an Office document shown in its folder", office, true, { kind: "show", payload: office.fileUrl }],
    ["a folder opens", folder, false, { kind: "folder", payload: folder.fileUrl }],
    ["a folder asked to be shown opens", folder, true, { kind: "folder", payload: folder.fileUrl }],
    ["any other file is shown in its folder, never run", file, false, { kind: "show", payload: file.fileUrl }],
    ["and when asked for too", file, true, { kind: "show", payload: file.fileUrl }],
    ["no link", null, false, null],
  ];
  for (const [what, target, show, expected] of cases) {
    await t.test(what, () => assert.deepEqual(requestFor(target, show), expected));
  }
});

test("Copy path: only the Windows path the helper's plan named, for a link it accepted", async (t) => {
  const path = "\\\\fs01\\share\\Q3 plan.docx";
  // [what, plan, accepted, the path to copy]
  const cases = [
    ["an Office document's plan with its path", { ...intranet, path }, true, path],
    ["a folder's plan", { verdict: "open", path: "\\\\fs01\\share\\Team\\", policy: false }, true, "\\\\fs01\\share\\Team\\"],
    // An older helper's plan names none: nothing is made of the page's link instead.
    ["an Office document's plan without a path", intranet, true, null],
    ["no plan: an older helper", null, false, null],
    ["a plan not accepted: a server the user did not agree to", { ...foreign, path }, false, null],
    ["a refusal, encoded line breaks in the link", { verdict: "refused", code: "path-control-character", policy: false }, false,
      null],
  ];
  for (const [what, plan, accepted, expected] of cases) {
    await t.test(what, () => assert.equal(pathToCopy({ plan, accepted }), expected));
  }
});

test("Copy path after a click comes from the helper's plan, whatever the page wrote", async (t) => {
  // [what, link, the helper's plan, the path to copy]
  const cases = [
    ["the plan's path", "ms-word:ofe|u|file://fs01/share/a%0D%0Acalc.exe%0D%0A.docx",
      { ...intranet, path: "\\\\fs01\\share\\a.docx" }, "\\\\fs01\\share\\a.docx"],
    ["no path in the plan", "ms-word:ofe|u|file://fs01/share/Q3%20plan.docx", intranet, null],
    ["refused", "ms-word:ofe|u|file://fs01/share/a%0D%0Acalc.exe%0D%0A.docx",
      { verdict: "refused", code: "path-control-character", policy: false }, null],
  ];
  for (const [what, officeLink, helperPlan, expected] of cases) {
    await t.test(what, async () => {
      const helper = fakeHelper("current", helperPlan, helperPlan.verdict === "refused" ? invalid : opened);
      assert.equal(pathToCopy(await openLink(officeLink, { talk: helper.talk, ...fakeUser(undefined).deps(true) })), expected);
    });
  }
});
