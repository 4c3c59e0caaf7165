// The Office links the extension sends are the ones the desktop helper
// accepts, and it refuses exactly the forms the extension expects it to:
// each link goes through the helper's own reading and validation (the installer's
// `doctor --link`, which applies the helper's checks and names the
// application). Runs when DOCBRIDGE_INSTALLER names that program (ctest
// sets it); skipped otherwise.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { test } from "node:test";

import "../../src/shared/office_extensions.js";
import "../../src/shared/link.js";
import { refusalReasonKey } from "../../src/rules/feedback.js";
import { cases } from "./link-cases.mjs";

// Codes the notice tells as "not a valid document link".
const genericCodes = new Set(["empty-link", "no-scheme", "scheme-not-allowed", "no-command", "command-not-allowed",
  "no-argument-marker", "no-file-url", "not-a-file-url"]);

const { linkTarget, officeLinkFor } = globalThis.docbridgeLink;
const installer = process.env.DOCBRIDGE_INSTALLER;
const executableOf = { word: "winword", excel: "excel", powerpoint: "powerpnt" };

test("the desktop helper accepts every link sent, except the forms it refuses", { skip: !installer && "DOCBRIDGE_INSTALLER is not set" }, async (t) => {
  for (const [href, base, expected, application, refused] of cases) {
    if (expected === null) continue;
    await t.test(JSON.stringify(href), () => {
      const office = officeLinkFor(linkTarget(href, base));
      const doctor = spawnSync(installer, ["doctor", "--link", office.link], { encoding: "utf8" });
      const verdict = doctor.stdout.split("\n").find((line) => line === "accepted" || line === "refused");
      assert.equal(verdict, refused ? "refused" : "accepted", doctor.stdout + doctor.stderr);
      if (!refused) assert.match(doctor.stdout, new RegExp(`^application: ${executableOf[application]}$`, "m"));
      // The helper's reason is the one expected, and one the notice has words for.
      const code = /^reason: (\S+)$/m.exec(doctor.stdout)?.[1];
      assert.equal(code, refused, doctor.stdout);
      if (code !== undefined) assert.ok(refusalReasonKey(code) !== "refusedInvalid" || genericCodes.has(code), code);
    });
  }
});
