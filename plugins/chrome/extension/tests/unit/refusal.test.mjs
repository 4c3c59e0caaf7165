// What the user is told about a link the desktop helper refused: the reason
// in words for each of the helper's codes, which document it was, the code
// for IT, and never a command made of anything the page wrote.
import assert from "node:assert/strict";
import { test } from "node:test";

import "../../src/shared/office_extensions.js";
import "../../src/shared/link.js";
import { feedbackFor, renderFeedback } from "../../src/rules/feedback.js";
import { linkPlanOf } from "../../src/rules/native.js";
import { getMessageFor } from "./i18n.mjs";

const { linkTarget, officeLinkFor } = globalThis.docbridgeLink;
const chromiumId = "djogijmdkdodkdchhboegljhhkdjihbe";
const firefoxId = "docbridge@zelvora.example";
const refusedReply = { reply: { type: "error", payload: "Link is invalid" } };
const en = getMessageFor("en");
const de = getMessageFor("de");

// What the user reads for each group of reasons (English).
const reason = {
  invalid: "This is not a valid link to a document;",
  notOffice: "does not lead to a Word, Excel or PowerPoint document",
  extraParts: "(from “?” or “#”)",
  characters: "characters that no file name can contain",
  server: "does not allow documents from the file server this link points to",
  policyUnreadable: "cannot read your organisation's list of allowed file servers",
  // The helper applies these rules to every link, with a policy or without one.
  pathForm: "in a form that cannot be opened safely, for example with “..”",
  serverForm: "names its file server in a form that cannot be opened safely",
};

// [the helper's code, what the reason says]: every code of its table
// (docs/diagnosing.md), and one it may add later.
const codes = [
  ["empty-link", reason.invalid],
  ["no-scheme", reason.invalid],
  ["scheme-not-allowed", reason.invalid],
  ["no-command", reason.invalid],
  ["command-not-allowed", reason.invalid],
  ["no-argument-marker", reason.invalid],
  ["no-file-url", reason.invalid],
  ["query-not-allowed", reason.extraParts],
  ["fragment-not-allowed", reason.extraParts],
  ["not-a-file-url", reason.invalid],
  ["not-an-office-extension", reason.notOffice],
  ["quote-or-control-character", reason.characters],
  ["not-a-plain-file-url", reason.pathForm],
  ["path-dot-segment", reason.pathForm],
  ["path-dot-like-segment", reason.pathForm],
  ["path-trailing-dot-or-space", reason.pathForm],
  ["path-encoded-character", reason.pathForm],
  ["path-bad-escape", reason.pathForm],
  ["path-control-character", reason.characters],
  ["path-not-utf8", reason.pathForm],
  ["windows-path-character", reason.characters],
  ["windows-path-segment", reason.pathForm],
  // Codes older helpers send.
  ["no-windows-path", reason.pathForm],
  ["windows-path-undecodable", reason.characters],
  ["file-server-form", reason.serverForm],
  ["file-server-not-allowed", reason.server],
  ["file-server-policy-unreadable", reason.policyUnreadable],
  ["a-code-added-later", reason.invalid],
];

const planReply = (plan) => ({ reply: { type: "link-plan", payload: JSON.stringify(plan) } });
const shownFor = (office, plan, extensionId, getMessage) => renderFeedback(feedbackFor("open", refusedReply, {
  application: office.application, fileName: office.fileName, plan, extensionId,
}), getMessage);

test("each refusal reads as its reason, names the document and gives IT the code", async (t) => {
  const office = officeLinkFor("file://fs01/projects/Q3%20plan.docx");
  for (const [code, says] of codes) {
    await t.test(code, () => {
      const plan = linkPlanOf(planReply({ verdict: "refused", code }));
      const shown = shownFor(office, plan, chromiumId, en);
      assert.equal(shown.outcome, "refused");
      assert.equal(shown.tone, "error");
      assert.equal(shown.title, "Not opened · Q3 plan.docx");
      assert.ok(shown.detail.includes(says), shown.detail);
      assert.equal(shown.forIt,
        `Reason code: ${code}. To see the links the desktop helper refused lately, run: zelvora-docbridge-install doctor --refused`);
      const german = shownFor(office, plan, chromiumId, de);
      assert.equal(german.title, "Nicht geöffnet · Q3 plan.docx");
      assert.ok(german.detail && german.detail !== shown.detail, german.detail);
      assert.ok(german.forIt.includes(`: ${code}.`) && german.forIt.endsWith(" zelvora-docbridge-install doctor --refused"),
        german.forIt);
    });
  }
});

// What came back for plan-link when the helper gave no plan: nothing (an
// older helper), an answer this version cannot read, or an "open" for a link
// it refused a moment before.
const noPlans = [
  ["no answer", { noAnswer: true }],
  ["another type", { reply: { type: "error", payload: "Link is invalid" } }],
  ["open", planReply({ verdict: "open", application: "word" })],
];

test("without a plan from the helper the notice says so, and how to check this computer", async (t) => {
  const office = officeLinkFor("file://fs01/projects/plan.docx");
  for (const [what, result] of noPlans) {
    await t.test(what, () => {
      for (const [extensionId, option] of [[chromiumId, "--extension-id"], [firefoxId, "--firefox-id"]]) {
        const shown = shownFor(office, linkPlanOf(result), extensionId, en);
        assert.equal(shown.title, "Not opened · plan.docx");
        assert.equal(shown.detail,
          "The desktop helper refused the link without saying why; ask your IT department if you need this document.");
        assert.ok(shown.forIt.endsWith(`run: zelvora-docbridge-install doctor ${option} ${extensionId}`), shown.forIt);
        assert.ok(shownFor(office, linkPlanOf(result), extensionId, de).detail.startsWith("Das Desktop-Hilfsprogramm"));
      }
    });
  }
  const nameless = officeLinkFor("ms-word:ofe|u|file://fs01/projects/");
  assert.equal(shownFor(nameless, null, chromiumId, en).title, "Not opened · (no file name)");
});

// A link that runs a program when pasted into PowerShell ($(...)) or cmd
// (%...%, &): the page's text may name the document, in quotes, and appear
// nowhere else; every command is one of this extension's fixed ones.
const crafted = "file://x/$(calc)%CMDCMDLINE:~0,1%&calc&rem.docx?v=1";
const pageParts = ["$(", "%CMDCMDLINE", "&calc", "rem.docx", "?v=1", "file://x"];

// Each place a text names the installer, with the rest of the text after it.
const commandsIn = (text) => text.split("zelvora-docbridge-install").slice(1).map((rest) => "zelvora-docbridge-install" + rest);
const isCommand = (found, command) => found.startsWith(command) && /^(\s|$)/.test(found.slice(command.length));

test("no text names a command with anything the page wrote", async (t) => {
  const office = officeLinkFor(linkTarget(crafted, "http://intranet.example/"));
  assert.equal(office.fileName, "$(calc)%CMDCMDLINE:~0,1%&calc&rem.docx");
  const results = [...codes.map(([code]) => [code, planReply({ verdict: "refused", code })]), ...noPlans];
  for (const [what, result] of results) {
    await t.test(what, () => {
      for (const [locale, getMessage, quoted] of [["en", en, ` · ${office.fileName}`], ["de", de, ` · ${office.fileName}`]]) {
        for (const extensionId of [chromiumId, firefoxId]) {
          const fixed = ["zelvora-docbridge-install doctor --refused",
            `zelvora-docbridge-install doctor ${extensionId === chromiumId ? "--extension-id" : "--firefox-id"} ${extensionId}`];
          const shown = shownFor(office, linkPlanOf(result), extensionId, getMessage);
          const where = `${locale} ${extensionId}`;
          // The document's name, once, at the end of the title; nothing else of the page anywhere.
          assert.equal(shown.title.split(quoted).length, 2, `${where}: ${shown.title}`);
          for (const text of [shown.title.replace(quoted, ""), shown.detail, shown.forIt]) {
            for (const part of pageParts) assert.ok(!text.includes(part), `${where}: ${JSON.stringify(text)} holds ${part}`);
            for (const found of commandsIn(text)) assert.ok(fixed.some((one) => isCommand(found, one)), `${where}: ${found}`);
          }
        }
      }
    });
  }
});
