// What the user is told for each reply of the desktop helper and each way
// the browser's channel to it fails.
import assert from "node:assert/strict";
import { test } from "node:test";

import { doctorCommand, feedbackFor, outcomeOf, renderFeedback } from "../src/feedback.js";
import { getMessageFor, messagesOf } from "./i18n.mjs";

const chromiumId = "djogijmdkdodkdchhboegljhhkdjihbe";
const firefoxId = "docbridge@zelvora.example";
const open = { application: "word", fileName: "plan.docx" };

// [what came back, extension id, outcome, tone, English title, words the detail must hold]
const cases = [
  [{ reply: { type: "success", payload: "" } }, chromiumId, "success", "success", "Opened in Word", ["plan.docx"]],
  [{ reply: { type: "timeout", payload: "" } }, chromiumId, "timeout", "pending", "Still opening in Word…", ["may still open"]],
  // Without the helper's plan (test/refusal.test.mjs has the reasons it gives).
  [{ reply: { type: "error", payload: "Link is invalid" } }, chromiumId, "refused", "error",
    "“plan.docx” cannot be opened in Office", ["without saying why"]],
  [{ reply: { type: "error", payload: "Failed to start application" } }, chromiumId, "start-failed", "error",
    "Word could not be started", ["Microsoft Word", `zelvora-docbridge-install doctor --extension-id ${chromiumId}`]],
  [{ reply: { type: "error", payload: "something new" } }, chromiumId, "unexpected-reply", "error",
    "The desktop helper gave an unexpected answer", ['"something new"', "doctor --extension-id"]],
  [{ reply: undefined }, chromiumId, "unexpected-reply", "error", "The desktop helper gave an unexpected answer", ["null"]],
  [{ error: "Specified native messaging host not found." }, chromiumId, "not-found", "error",
    "The desktop helper is not installed", ["Install it", `zelvora-docbridge-install doctor --extension-id ${chromiumId}`]],
  [{ error: "Access to the specified native messaging host is forbidden." }, chromiumId, "forbidden", "error",
    "The desktop helper does not accept this extension", [`(id ${chromiumId})`, "IT department", `doctor --extension-id ${chromiumId}`]],
  [{ error: "Native host has exited." }, chromiumId, "exited", "error",
    "The desktop helper stopped before it answered", ["Try again", `doctor --extension-id ${chromiumId}`]],
  // Firefox says the same for a missing helper and one that does not list the add-on: both are named.
  [{ error: "No such native application com.zelvora.docbridge" }, firefoxId, "no-such-application", "error",
    "The desktop helper cannot be reached", ["not installed", `(id ${firefoxId})`, `zelvora-docbridge-install doctor --firefox-id ${firefoxId}`]],
  [{ error: "Error when communicating with the native messaging host." }, chromiumId, "channel-error", "error",
    "The desktop helper cannot be reached", ["Error when communicating with the native messaging host.", "doctor --extension-id"]],
  // The helper's port closed and the browser said nothing.
  [{ error: "" }, chromiumId, "exited", "error", "The desktop helper stopped before it answered", ["Try again"]],
  // On a port: no answer to open-ms-link in time, or none to the plan.
  [{ noAnswer: true }, chromiumId, "timeout", "pending", "Still opening in Word…", ["may still open"]],
  [{ unanswered: true }, firefoxId, "no-answer", "error", "The desktop helper did not answer",
    ["Nothing was opened", `zelvora-docbridge-install doctor --firefox-id ${firefoxId}`]],
];

test("each reply and channel error gets its own text and a next step", async (t) => {
  const en = getMessageFor("en");
  for (const [result, extensionId, outcome, tone, title, detailHolds] of cases) {
    await t.test(outcome + " " + JSON.stringify(result), () => {
      assert.equal(outcomeOf("open", result), outcome);
      const shown = renderFeedback(feedbackFor("open", result, { ...open, extensionId }), en);
      assert.equal(shown.outcome, outcome);
      assert.equal(shown.tone, tone);
      assert.equal(shown.title, title);
      for (const words of detailHolds) assert.ok(shown.detail.includes(words), `${JSON.stringify(shown.detail)} holds ${words}`);
    });
  }
});

// A link to a file server: [what came back, outcome, tone, title, detail, for IT] in English, with
// the server as the user reads it.
const servers = [
  [{ reply: { type: "success", payload: "" } }, "success", "success", "Opened in Word from bücher.example (xn--bcher-kva.example)",
    "plan.docx", ""],
  [{ declined: true }, "declined", "info", "“plan.docx” was not opened",
    "You chose not to let Windows sign in to bücher.example (xn--bcher-kva.example). If you do want the document, click the link again.", ""],
  [{ adminDecides: true }, "server-by-admin", "error", "“plan.docx” cannot be opened in Office",
    "It is on bücher.example (xn--bcher-kva.example), a file server outside your organisation's intranet, and only your administrator can allow such servers. If you need this document, ask your IT department.",
    "allowUserServers is false"],
];

test("a link to a file server names the server: opened, not agreed to, or for the administrator to allow", async (t) => {
  const server = "bücher.example (xn--bcher-kva.example)";
  for (const [result, outcome, tone, title, detail, forIt] of servers) {
    await t.test(outcome, () => {
      const shown = renderFeedback(feedbackFor("open", result, { ...open, server, extensionId: chromiumId }), getMessageFor("en"));
      assert.deepEqual([shown.outcome, shown.tone, shown.title, shown.detail], [outcome, tone, title, detail]);
      assert.ok(shown.forIt.includes(forIt) && (forIt === "" || shown.forIt.includes(server)), shown.forIt);
      const german = renderFeedback(feedbackFor("open", result, { ...open, server, extensionId: chromiumId }), getMessageFor("de"));
      assert.ok(german.title.includes(outcome === "success" ? server : "„plan.docx“"), german.title);
      assert.ok(outcome === "success" || german.detail.includes(server), german.detail);
    });
  }
  const local = renderFeedback(feedbackFor("open", servers[0][0], { ...open, extensionId: chromiumId }), getMessageFor("en"));
  assert.equal(local.title, "Opened in Word", "a local file names no server");
});

test("the test round trip: an answer in plain words (no protocol number), else the same channel texts", () => {
  const en = getMessageFor("en");
  const answers = renderFeedback(feedbackFor("test", { reply: { type: "success", payload: "v1" } }, { extensionId: chromiumId }), en);
  assert.equal(answers.outcome, "answers");
  assert.equal(answers.title, "The desktop helper is installed and answers");
  assert.equal(outcomeOf("test", { reply: { type: "success" } }), "unexpected-reply");
  assert.equal(outcomeOf("test", { reply: { type: "error", payload: "Link is invalid" } }), "unexpected-reply");
  assert.equal(outcomeOf("test", { error: "Specified native messaging host not found." }), "not-found");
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
    ["folder", { reply: { type: "success", payload: "Folder opened successfully" } }, "fs01", "Folder opened from fs01",
      "Ordner von fs01 geöffnet", ["Projects"]],
    ["folder", { reply: { type: "success", payload: "Folder opened successfully" } }, "", "Folder opened", "Ordner geöffnet",
      ["Projects"]],
    ["show", { reply: { type: "success", payload: "File shown in its folder" } }, "fs01", "Shown in its folder on fs01",
      "Im Ordner auf fs01 angezeigt", ["Projects"]],
    ["folder", { reply: { type: "timeout", payload: "" } }, "", "Still opening the folder…", "Der Ordner wird noch geöffnet …",
      ["may still open"]],
    ["folder", { reply: { type: "error", payload: "Failed to start application" } }, "", "The folder could not be opened",
      "Der Ordner konnte nicht geöffnet werden", ["File Explorer", "doctor --extension-id"]],
    ["show", { reply: { type: "error", payload: "Failed to start application" } }, "", "The file could not be shown in its folder",
      "Die Datei konnte nicht im Ordner angezeigt werden", ["File Explorer"]],
    ["folder", { reply: { type: "error", payload: "Link is invalid" } }, "", "The folder “Projects” cannot be opened",
      "Der Ordner „Projects“ kann nicht geöffnet werden", ["without saying why"]],
    ["folder", { olderHelper: true }, "", "The desktop helper cannot open folders", "Das Desktop-Hilfsprogramm kann keine Ordner öffnen",
      ["Update it", "doctor --extension-id"]],
    ["show", { reply: { type: "error", payload: "Link is invalid" } }, "", "“Projects” cannot be shown in its folder",
      "„Projects“ kann nicht im Ordner angezeigt werden", ["without saying why"]],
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
