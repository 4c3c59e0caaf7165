// File servers: what to do with a link from the helper's plan, the user's
// agreements and the administrator's setting; how a server is named to the
// user; and the list of servers the user agreed to, by exact name.
import assert from "node:assert/strict";
import { test } from "node:test";

import { linkDecision, serverLabel, serverNames, toggledUserServers, userServersFrom } from "../../src/servers.js";

const open = (members) => ({ plan: { verdict: "open", application: "word", ...members } });
const foreign = open({ policy: false, server: "attacker.example", intranet: false, needsConsent: true });

test("what to do with a link, from the helper's plan", async (t) => {
  // [what, the helper's first answer, allowUserServers, servers agreed to, the decision]
  const cases = [
    ["an intranet server", open({ policy: false, server: "fs01", intranet: true, needsConsent: false }), true, [],
      { action: "open", server: "fs01" }],
    ["a local file", open({ policy: false }), true, [], { action: "open", server: null }],
    ["a server outside the intranet", foreign, true, [], { action: "ask", server: "attacker.example" }],
    ["an address", open({ policy: false, server: "192.168.1.10", intranet: false, needsConsent: true }), true, [],
      { action: "ask", server: "192.168.1.10" }],
    ["a server the user agreed to", foreign, true, ["attacker.example"], { action: "open", server: "attacker.example" }],
    // The exact name, as the helper wrote it.
    ["another letter case than agreed", open({ policy: false, server: "FS01.example", needsConsent: true }), true,
      ["fs01.example"], { action: "ask", server: "FS01.example" }],
    ["the WebDAV name of a server agreed to", open({ policy: false, server: "fs01.example@SSL", needsConsent: true }), true,
      ["fs01.example"], { action: "ask", server: "fs01.example@SSL" }],
    ["an escaped name", open({ policy: false, server: "b%C3%BCcher.example", needsConsent: true }), true, ["bücher.example"],
      { action: "ask", server: "b%C3%BCcher.example" }],
    // The administrator decides.
    ["allowUserServers false", foreign, false, [], { action: "admin", server: "attacker.example" }],
    ["allowUserServers false, though the user agreed before", foreign, false, ["attacker.example"],
      { action: "admin", server: "attacker.example" }],
    ["allowUserServers false, an intranet server", open({ policy: false, server: "fs01", intranet: true, needsConsent: false }),
      false, [], { action: "open", server: "fs01" }],
    ["a server the file-server policy allows", open({ policy: true, server: "files.example", needsConsent: false }), false, [],
      { action: "open", server: "files.example" }],
    ["a policy in force, however needsConsent reads", open({ policy: true, server: "files.example", needsConsent: true }), true,
      [], { action: "open", server: "files.example" }],
    ["refused by the helper", { plan: { verdict: "refused", code: "file-server-not-allowed", policy: true, server: "x.example" } },
      true, [], { action: "refused" }],
    // What the helper did not say.
    ["a server without needsConsent", open({ policy: false, server: "x.example" }), true, [], { action: "ask", server: "x.example" }],
    ["a helper from before servers were named", open({}), true, [], { action: "open", server: null }],
    ["a helper from before plan-link", { olderHelper: true }, false, [], { action: "open", server: null }],
    ["a plan this version cannot read", { plan: null }, true, [], { action: "unknown" }],
  ];
  for (const [what, answer, allowUserServers, agreed, expected] of cases) {
    await t.test(what, () => {
      const asked = [];
      const decision = linkDecision({ answer, allowUserServers, agreed: (server) => { asked.push(server); return agreed.includes(server); } });
      assert.deepEqual(decision, expected);
      assert.ok(asked.every((server) => server === answer.plan?.server), asked);
    });
  }
});

test("a server's name as the user reads it, and as the network does where that differs", async (t) => {
  // [the server as the helper wrote it, Unicode, the network's name (null: the same), one line]
  const cases = [
    ["fs01", "fs01", null, "fs01"],
    ["FS01", "FS01", null, "FS01"],
    ["attacker.example", "attacker.example", null, "attacker.example"],
    ["fs01@SSL", "fs01@SSL", null, "fs01@SSL"],
    ["dav.example@8080", "dav.example@8080", null, "dav.example@8080"],
    ["192.168.1.10", "192.168.1.10", null, "192.168.1.10"],
    ["b%C3%BCcher.example", "bücher.example", "xn--bcher-kva.example", "bücher.example (xn--bcher-kva.example)"],
    ["bücher.example", "bücher.example", "xn--bcher-kva.example", "bücher.example (xn--bcher-kva.example)"],
    ["xn--bcher-kva.example@SSL", "bücher.example@SSL", "xn--bcher-kva.example@SSL",
      "bücher.example@SSL (xn--bcher-kva.example@SSL)"],
    // Cyrillic letters that look like Latin ones.
    ["xn--80ak6aa92e.com", "аррӏе.com", "xn--80ak6aa92e.com", "аррӏе.com (xn--80ak6aa92e.com)"],
    // Numbers the network reads as an IPv4 address.
    ["0xC0A80001", "0xC0A80001", "192.168.0.1", "0xC0A80001 (192.168.0.1)"],
    // A bidirectional override cannot turn the name around on screen.
    ["fs01\u202Eelpmaxe.evil", "fs01\\u{202E}elpmaxe.evil", null, "fs01\\u{202E}elpmaxe.evil"],
    ["a%E2%80%AEb.example", "a\\u{202E}b.example", null, "a\\u{202E}b.example"],
    ["fs%zz01", "fs%zz01", null, "fs%zz01"],
    ["xn--zz", "xn--zz", null, "xn--zz"],
  ];
  for (const [server, unicode, ascii, label] of cases) {
    await t.test(JSON.stringify(server), () => {
      assert.deepEqual(serverNames(server), { unicode, ascii });
      assert.equal(serverLabel(server), label);
    });
  }
});

test("the servers the user agreed to, each by its exact name", async (t) => {
  // [kept, server, agreed (on) or taken back (off), the list after]
  const cases = [
    [[], "fs01.example", true, ["fs01.example"]],
    [["fs01.example"], "FS01.example", true, ["fs01.example", "FS01.example"]],
    [["fs01.example"], "fs01.example@SSL", true, ["fs01.example", "fs01.example@SSL"]],
    [["fs01.example", "FS01.example"], "fs01.example", true, ["FS01.example", "fs01.example"]],
    [["fs01.example", "FS01.example", "fs01.example@SSL"], "FS01.example", false, ["fs01.example", "fs01.example@SSL"]],
    [["fs01.example"], "FS01.example", false, ["fs01.example"]],
    [["a.example"], "a.example", false, []],
    // What is kept is read with care: only names, each once.
    [["a.example", 7, null, "", "a.example"], "b.example", true, ["a.example", "b.example"]],
    ["a.example", "b.example", true, ["b.example"]],
    [undefined, "b.example", false, []],
  ];
  for (const [kept, server, on, expected] of cases) {
    await t.test(`${JSON.stringify(kept)} ${on ? "+" : "-"} ${server}`, () => {
      assert.deepEqual(toggledUserServers(kept, server, on), expected);
      assert.deepEqual(userServersFrom(expected), expected);
    });
  }
});
