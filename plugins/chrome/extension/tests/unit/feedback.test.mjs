// What the user is told for each reply of the desktop helper and each way
// the browser's channel to it fails.
import assert from "node:assert/strict";
import { test } from "node:test";

import { doctorCommand, feedbackFor, outcomeOf, renderFeedback } from "../../src/rules/feedback.js";
import { getMessageFor, messagesOf } from "./i18n.mjs";

const chromiumId = "djogijmdkdodkdchhboegljhhkdjihbe";
const firefoxId = "docbridge@zelvora.example";
const open = { application: "word", fileName: "plan.docx" };

// [what came back, extension id, outcome, tone, English title, words the detail must hold]
const cases = [
  [{ reply: { type: "success", payload: "" } }, chromiumId, "success", "success", "Word started · plan.docx", []],
  [{ reply: { type: "timeout", payload: "" } }, chromiumId, "timeout", "pending", "Word is still starting… · plan.docx",
    ["taking longer than usual"]],
  // Without the helper's plan (test/refusal.test.mjs has the reasons it gives).
  [{ reply: { type: "error", payload: "Link is invalid" } }, chromiumId, "refused", "error", "Not opened · plan.docx",
    ["without saying why"]],
  [{ reply: { type: "error", payload: "Failed to start application" } }, chromiumId, "start-failed", "error",
    "Not opened · plan.docx", ["Word could not be started", "Microsoft Office", "IT department"]],
  [{ reply: { type: "error", payload: "something new" } }, chromiumId, "unexpected-reply", "error", "Not opened · plan.docx",
    ["does not understand"]],
  [{ reply: undefined }, chromiumId, "unexpected-reply", "error", "Not opened · plan.docx", ["does not understand"]],
  [{ error: "Specified native messaging host not found." }, chromiumId, "not-found", "error", "Not opened · plan.docx",
    ["not installed", "tell your IT department"]],
  [{ error: "Access to the specified native messaging host is forbidden." }, chromiumId, "forbidden", "error",
    "Not opened · plan.docx", ["not set up for this browser extension", "IT department"]],
  [{ error: "Native host has exited." }, chromiumId, "exited", "error", "Not opened · plan.docx", ["stopped", "try again"]],
  // Firefox says the same for a missing helper and one that does not list the add-on: both are named.
  [{ error: "No such native application com.zelvora.docbridge" }, firefoxId, "no-such-application", "error",
    "Not opened · plan.docx", ["not installed", "not set up for Firefox"]],
  [{ error: "Error when communicating with the native messaging host." }, chromiumId, "channel-error", "error",
    "Not opened · plan.docx", ["could not reach"]],
  // The helper's port closed and the browser said nothing.
  [{ error: "" }, chromiumId, "exited", "error", "Not opened · plan.docx", ["try again"]],
  // On a port: no answer to open-ms-link in time, or none to the plan.
  [{ noAnswer: true }, chromiumId, "timeout", "pending", "Word is still starting… · plan.docx", ["taking longer"]],
  [{ unanswered: true }, firefoxId, "no-answer", "error", "Not opened · plan.docx", ["nothing was opened", "try again"]],
  // A helper that says nothing of servers, and a link the extension cannot read for it.
  [{ outdatedHelper: true }, chromiumId, "helper-outdated", "error", "Not opened · plan.docx",
    ["out of date", "IT department", "update"]],
];

// The installer's check for an id, as the details for IT give it.
const doctorFor = (extensionId) => `zelvora-docbridge-install doctor ${extensionId === chromiumId ? "--extension-id" : "--firefox-id"} ${extensionId}`;

test("each reply and channel error gets its own text and a next step, and a command for IT under Details only", async (t) => {
  const en = getMessageFor("en");
  for (const [result, extensionId, outcome, tone, title, detailHolds] of cases) {
    await t.test(outcome + " " + JSON.stringify(result), () => {
      assert.equal(outcomeOf("open", result), outcome);
      const shown = renderFeedback(feedbackFor("open", result, { ...open, extensionId }), en);
      assert.equal(shown.outcome, outcome);
      assert.equal(shown.tone, tone);
      assert.equal(shown.title, title);
      for (const words of detailHolds) assert.ok(shown.detail.includes(words), `${JSON.stringify(shown.detail)} holds ${words}`);
      if (tone === "error") {
        // One sentence: what went wrong and what to do.
        assert.match(shown.detail, /^[^.]+\.$/, shown.detail);
        assert.ok(shown.forIt.includes(outcome === "refused" ? "doctor" : doctorFor(extensionId)), shown.forIt);
      }
    });
  }
});

// A link to a file server: [what came back, outcome, tone, title, detail, for IT] in English, with
// the server as the user reads it.
const servers = [
  [{ reply: { type: "success", payload: "" } }, "success", "success", "Word started · plan.docx",
    "From the file server bücher.example (xn--bcher-kva.example).", ""],
  [{ declined: true }, "declined", "info", "Not opened · plan.docx",
    "You chose not to let Windows sign in to bücher.example (xn--bcher-kva.example); to open it after all, click the link again.", ""],
  [{ adminDecides: true }, "server-by-admin", "error", "Not opened · plan.docx",
    "It is on bücher.example (xn--bcher-kva.example), a file server outside your organisation's intranet that only your IT department can allow; ask them if you need it.",
    "allowUserServers is false"],
];

test("a link to a file server names the server: opened, not agreed to, or for the administrator to allow", async (t) => {
  const server = "bücher.example (xn--bcher-kva.example)";
  for (const [result, outcome, tone, title, detail, forIt] of servers) {
    await t.test(outcome, () => {
      const shown = renderFeedback(feedbackFor("open", result, { ...open, server, extensionId: chromiumId }), getMessageFor("en"));
      assert.deepEqual([shown.outcome, shown.tone, shown.title, shown.detail], [outcome, tone, title, detail]);
      assert.ok(shown.forIt.includes(forIt), shown.forIt);
      assert.ok(!shown.forIt.includes("bücher") && !shown.forIt.includes("xn--"), "the details for IT hold nothing the page wrote");
      const german = renderFeedback(feedbackFor("open", result, { ...open, server, extensionId: chromiumId }), getMessageFor("de"));
      assert.ok(german.title.endsWith(" · plan.docx"), german.title);
      assert.ok(german.detail.includes(server), german.detail);
    });
  }
  const local = renderFeedback(feedbackFor("open", servers[0][0], { ...open, extensionId: chromiumId }), getMessageFor("en"));
  assert.deepEqual([local.title, local.detail], ["Word started · plan.docx", ""], "a local file names no server");
});

test("with a helper that says nothing of servers, what opened says the helper needs an update, and IT reads why", async (t) => {
  const server = "bücher.example (xn--bcher-kva.example)";
  // [what, the server shown, the English detail]
  const opened = [
    ["from a file server", server,
      `From the file server ${server}. The desktop helper on this computer is out of date; tell your IT department that it needs an update.`],
    ["from a drive", undefined, "The desktop helper on this computer is out of date; tell your IT department that it needs an update."],
  ];
  const help = { url: true, contact: "IT Service Desk" };
  for (const [what, shownServer, detail] of opened) {
    await t.test(what, () => {
      const context = { ...open, server: shownServer, extensionId: chromiumId, outdated: true, accepted: false, help };
      const shown = renderFeedback(feedbackFor("open", { reply: { type: "success", payload: "" } }, context), getMessageFor("en"));
      assert.deepEqual([shown.outcome, shown.tone, shown.title, shown.detail], ["success", "success", "Word started · plan.docx", detail]);
      assert.ok(shown.forIt.includes("plan-link") && shown.forIt.includes(doctorFor(chromiumId)), shown.forIt);
      assert.ok(!shown.forIt.includes("bücher"), "the details for IT hold nothing the page wrote");
      assert.deepEqual(shown.actions, ["help"]);
      const german = renderFeedback(feedbackFor("open", { reply: { type: "success", payload: "" } }, context), getMessageFor("de"));
      assert.ok(german.detail.includes("Update") && (!shownServer || german.detail.includes(server)), german.detail);
    });
  }
});

test("the test round trip: an answer in plain words (no protocol number), else the same channel texts", () => {
  const en = getMessageFor("en");
  const answers = renderFeedback(feedbackFor("test", { reply: { type: "success", payload: "v1" } }, { extensionId: chromiumId }), en);
  assert.equal(answers.outcome, "answers");
  assert.equal(answers.title, "The desktop helper is installed and answers");
  assert.equal(outcomeOf("test", { reply: { type: "success" } }), "unexpected-reply");
  assert.equal(outcomeOf("test", { reply: { type: "error", payload: "Link is invalid" } }), "unexpected-reply");
  assert.equal(outcomeOf("test", { error: "Specified native messaging host not found." }), "not-found");
  // A helper from before plan-link answers test alone.
  const older = renderFeedback(feedbackFor("test", { reply: { type: "success", payload: "v1" }, outdatedHelper: true },
    { extensionId: chromiumId }), en);
  assert.deepEqual([older.outcome, older.tone, older.title], ["helper-outdated", "error", "The desktop helper needs an update"]);
  assert.ok(older.detail.includes("asks you before it opens a document from any file server"), older.detail);
  assert.ok(older.forIt.includes(doctorCommand(chromiumId)), older.forIt);
});

test("the popup's check of the helper: a sentence for the user, the code, id and command only under Details for IT", async (t) => {
  for (const [result, extensionId, outcome] of cases) {
    await t.test(outcome, () => {
      for (const locale of ["en", "de"]) {
        const shown = renderFeedback(feedbackFor("test", result, { extensionId }), getMessageFor(locale));
        assert.doesNotMatch(shown.title + shown.detail, /zelvora-docbridge-install|\b(id|ID)\b/, shown.detail);
        if (shown.outcome === "answers") continue;
        assert.ok(shown.forIt.includes(doctorCommand(extensionId)) && shown.forIt.includes(extensionId), shown.forIt);
      }
    });
  }
});

test("every text exists in every language with the same placeholders", async (t) => {
  const results = [...cases.map(([result, id]) => [result, id]), ...servers.map(([result]) => [result, chromiumId]),
    [{ reply: { type: "success", payload: "v1" } }, chromiumId]];
  for (const locale of ["en", "de"]) {
    await t.test(locale, () => {
      const getMessage = getMessageFor(locale);
      for (const [result, extensionId] of results) {
        for (const request of ["open", "test"]) {
          const shown = renderFeedback(feedbackFor(request, result, { ...open, extensionId }), getMessage);
          assert.ok(shown.title && shown.detail !== undefined);
          assert.doesNotMatch(shown.title + shown.detail + shown.forIt, /\$/);
        }
      }
      const en = messagesOf("en");
      const other = messagesOf(locale);
      assert.deepEqual(Object.keys(other).sort(), Object.keys(en).sort());
      for (const key of Object.keys(en)) {
        assert.deepEqual(Object.keys(other[key].placeholders ?? {}).sort(), Object.keys(en[key].placeholders ?? {}).sort(), key);
      }
    });
  }
});

test("the doctor command names the option that fits the id", () => {
  assert.equal(doctorCommand(chromiumId), `zelvora-docbridge-install doctor --extension-id ${chromiumId}`);
  assert.equal(doctorCommand(firefoxId), `zelvora-docbridge-install doctor --firefox-id ${firefoxId}`);
  assert.equal(doctorCommand("{8a6e9f0c-1d2b-4c3d-9e8f-0a1b2c3d4e5f}"),
    'zelvora-docbridge-install doctor --firefox-id "{8a6e9f0c-1d2b-4c3d-9e8f-0a1b2c3d4e5f}"');
});

test("a folder opened and a file shown in its folder are told as such, in English and German", async (t) => {
  // [kind, what came back, server, English title, German title, words the English detail holds]
  const kinds = [
    ["folder", { reply: { type: "success", payload: "Folder opened successfully" } }, "fs01", "Folder opened · Projects",
      "Ordner geöffnet · Projects", ["fs01"]],
    ["folder", { reply: { type: "success", payload: "Folder opened successfully" } }, "", "Folder opened · Projects",
      "Ordner geöffnet · Projects", []],
    ["show", { reply: { type: "success", payload: "File shown in its folder" } }, "fs01", "Shown in its folder · Projects",
      "Im Ordner angezeigt · Projects", ["fs01"]],
    ["folder", { reply: { type: "timeout", payload: "" } }, "", "Still opening the folder… · Projects",
      "Ordner wird noch geöffnet … · Projects", ["Windows is taking longer"]],
    ["folder", { reply: { type: "error", payload: "Failed to start application" } }, "", "Folder not opened · Projects",
      "Ordner nicht geöffnet · Projects", ["File Explorer"]],
    ["show", { reply: { type: "error", payload: "Failed to start application" } }, "", "Not shown in its folder · Projects",
      "Nicht im Ordner angezeigt · Projects", ["File Explorer"]],
    ["folder", { reply: { type: "error", payload: "Link is invalid" } }, "", "Folder not opened · Projects",
      "Ordner nicht geöffnet · Projects", ["without saying why"]],
    ["folder", { olderHelper: true }, "", "Folder not opened · Projects", "Ordner nicht geöffnet · Projects",
      ["too old to open folders", "IT department"]],
    ["show", { reply: { type: "error", payload: "Link is invalid" } }, "", "Not shown in its folder · Projects",
      "Nicht im Ordner angezeigt · Projects", ["without saying why"]],
  ];
  for (const [kind, result, server, title, germanTitle, detailHolds] of kinds) {
    await t.test(`${kind} ${JSON.stringify(result)} ${server}`, () => {
      const context = { kind, fileName: "Projects", server, extensionId: chromiumId };
      const shown = renderFeedback(feedbackFor("open", result, context), getMessageFor("en"));
      assert.equal(shown.title, title);
      for (const words of detailHolds) assert.ok(shown.detail.includes(words), `${JSON.stringify(shown.detail)} holds ${words}`);
      assert.doesNotMatch(shown.title + shown.detail, /Word|Office/);
      assert.equal(renderFeedback(feedbackFor("open", result, context), getMessageFor("de")).title, germanTitle);
    });
  }
});

// Every way a request can end, for a document, a folder and a file to show.
const everyResult = [...cases.map(([result]) => result), ...servers.map(([result]) => result), { olderHelper: true },
  { reply: { type: "link-plan" } }];
const kindsOfRequest = [["office", "word"], ["folder", undefined], ["show", undefined]];

test("every outcome names the file, in both languages; no command outside the details for IT", async (t) => {
  for (const locale of ["en", "de"]) {
    for (const [kind, application] of kindsOfRequest) {
      await t.test(`${locale} ${kind}`, () => {
        for (const result of everyResult) {
          for (const extensionId of [chromiumId, firefoxId]) {
            const shown = renderFeedback(feedbackFor("open", result, {
              kind, application, fileName: "Plan Q3.docx", server: "fs01", extensionId, help: { url: true, contact: "Desk 4455" },
            }), getMessageFor(locale));
            const where = `${shown.outcome} ${JSON.stringify(result)}`;
            assert.ok(shown.title.endsWith(" · Plan Q3.docx"), `${where}: ${shown.title}`);
            for (const text of [shown.title, shown.detail, shown.contact]) {
              assert.doesNotMatch(text, /zelvora-docbridge-install|doctor|--/, `${where}: ${text}`);
            }
            assert.doesNotMatch(shown.title + shown.detail + shown.forIt + shown.contact, /\$/);
          }
        }
      });
    }
  }
});

test("the administrator's help address and contact are offered where the fix is IT's, and only there", async (t) => {
  const help = { url: true, contact: "IT Service Desk, ext. 4455" };
  const refusal = () => ({ reply: { type: "error", payload: "Link is invalid" } });
  const planOf = (code) => ({ verdict: "refused", code });
  // [what came back, the plan, whether the fix is IT's]
  const fixes = [
    [{ error: "Specified native messaging host not found." }, null, true],
    [{ error: "No such native application com.zelvora.docbridge" }, null, true],
    [{ reply: { type: "error", payload: "Failed to start application" } }, null, true],
    [{ adminDecides: true }, null, true],
    [refusal(), planOf("file-server-not-allowed"), true],
    [refusal(), planOf("file-server-policy-unreadable"), true],
    [refusal(), null, true],
    // The page's link is wrong, the user said no, or all went well: not IT's.
    [refusal(), planOf("not-an-office-extension"), false],
    [refusal(), planOf("query-not-allowed"), false],
    [{ declined: true }, null, false],
    [{ reply: { type: "success", payload: "" } }, null, false],
    [{ reply: { type: "timeout", payload: "" } }, null, false],
  ];
  for (const [result, plan, itFix] of fixes) {
    await t.test(`${outcomeOf("open", result)} ${plan?.code ?? ""}`, () => {
      for (const [locale, contact] of [["en", "Your IT contact: IT Service Desk, ext. 4455"], ["de", "Ihr Kontakt in der IT: IT Service Desk, ext. 4455"]]) {
        const given = renderFeedback(feedbackFor("open", result, { ...open, plan, server: "fs01", extensionId: chromiumId, help }),
          getMessageFor(locale));
        assert.equal(given.contact, itFix ? contact : "");
        assert.equal(given.actions.includes("help"), itFix);
        const none = renderFeedback(feedbackFor("open", result, { ...open, plan, server: "fs01", extensionId: chromiumId,
          help: { url: false, contact: null } }), getMessageFor(locale));
        assert.equal(none.contact, "");
        assert.ok(!none.actions.includes("help"));
        // Without them, the sentence itself says to go to IT.
        if (itFix && locale === "en") assert.match(none.detail, /IT department/);
      }
    });
  }
});

test("Show in folder, Try again and Copy path only for a link the helper accepted, Copy path only with its path", async (t) => {
  // [kind, what came back, accepted, the plan named the Windows path, the actions]
  const offers = [
    ["office", { reply: { type: "success", payload: "" } }, true, true, ["show-folder", "copy-path"]],
    ["office", { reply: { type: "success", payload: "" } }, false, true, []],
    ["show", { reply: { type: "success", payload: "" } }, true, true, ["copy-path"]],
    ["folder", { reply: { type: "success", payload: "" } }, true, true, ["copy-path"]],
    ["office", { reply: { type: "error", payload: "Failed to start application" } }, true, true, ["retry", "show-folder", "copy-path"]],
    ["office", { error: "Native host has exited." }, true, true, ["retry", "show-folder", "copy-path"]],
    ["folder", { reply: { type: "error", payload: "Failed to start application" } }, true, true, ["retry", "copy-path"]],
    ["office", { reply: { type: "error", payload: "Failed to start application" } }, false, true, []],
    // A helper that names no path (an older one): nothing to copy.
    ["office", { reply: { type: "success", payload: "" } }, true, false, ["show-folder"]],
    ["office", { reply: { type: "error", payload: "Failed to start application" } }, true, false, ["retry", "show-folder"]],
    ["folder", { reply: { type: "success", payload: "" } }, true, false, []],
    // A refusal is never accepted; nor is a server the user or the administrator did not allow.
    ["office", { reply: { type: "error", payload: "Link is invalid" } }, false, true, []],
    ["office", { declined: true }, false, true, []],
    ["office", { adminDecides: true }, false, true, []],
    ["office", { reply: { type: "timeout", payload: "" } }, true, true, []],
  ];
  for (const [kind, result, accepted, path, actions] of offers) {
    await t.test(`${kind} ${outcomeOf("open", result)} ${accepted} ${path}`, () => {
      const given = feedbackFor("open", result, { kind, application: kind === "office" ? "word" : undefined, fileName: "a.docx",
        extensionId: chromiumId, accepted, path });
      assert.deepEqual(given.actions, actions);
    });
  }
});
