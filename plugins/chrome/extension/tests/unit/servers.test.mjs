// File servers: what to do with a link from the helper's plan (or, where the
// helper says nothing of servers, from the extension's own reading), the
// user's agreements and the administrator's setting; how a server is named
// to the user; and the list of servers the user agreed to, in one spelling.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  linkDecision, ownReadingOf, serverLabel, serverNames, serverSpelling, toggledUserServers, userServersFrom,
} from "../../src/rules/servers.js";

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
    // One spelling: ASCII letters in one case, escapes decoded; a WebDAV name is another server.
    ["another letter case than agreed", open({ policy: false, server: "FS01.example", needsConsent: true }), true,
      ["fs01.example"], { action: "open", server: "fs01.example" }],
    ["the WebDAV name of a server agreed to", open({ policy: false, server: "fs01.example@SSL", needsConsent: true }), true,
      ["fs01.example"], { action: "ask", server: "fs01.example@ssl" }],
    ["an escaped name", open({ policy: false, server: "b%C3%BCcher.example", needsConsent: true }), true, ["bücher.example"],
      { action: "open", server: "bücher.example" }],
    ["letters outside ASCII keep their case", open({ policy: false, server: "BÜCHER.example", needsConsent: true }), true,
      ["bücher.example"], { action: "ask", server: "bÜcher.example" }],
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
    ["a plan this version cannot read", { plan: null }, true, [], { action: "unknown" }],
  ];
  for (const [what, answer, allowUserServers, agreed, expected] of cases) {
    await t.test(what, () => {
      const asked = [];
      const decision = linkDecision({
        answer, fileUrl: "file://fs01/share/a.docx", allowUserServers,
        agreed: (server) => { asked.push(server); return agreed.includes(server); },
      });
      assert.deepEqual(decision, expected);
      assert.ok(asked.every((server) => server === serverSpelling(answer.plan?.server)), asked);
    });
  }
});

test("a helper that says nothing of servers lowers no bar: the extension's own reading names the server", async (t) => {
  const helpers = [["a helper from before plan-link", { olderHelper: true }],
    ["a helper from before servers were named", open({})]];
  // [what, the file URL (link.js's plain form), allowUserServers, servers agreed to, the decision]
  const cases = [
    ["a drive", "file:///C:/Docs/a.docx", true, [], { action: "open", server: null }],
    ["a drive by localhost", "file://localhost/C:/Docs/a.docx", false, [], { action: "open", server: null }],
    ["a server outside the intranet", "file://attacker.example/share/a.docx", true, [], { action: "ask", server: "attacker.example" }],
    ["a single-label server: the intranet is not known", "file://fs01/share/a.docx", true, [], { action: "ask", server: "fs01" }],
    ["an address", "file://192.168.1.10/share/a.xlsx", true, [], { action: "ask", server: "192.168.1.10" }],
    ["a server agreed to, in another letter case", "file://Attacker.Example/share/a.docx", true, ["attacker.example"],
      { action: "open", server: "attacker.example" }],
    ["a WebDAV server", "file://dav.example@SSL@8443/share/a.docx", true, [], { action: "ask", server: "dav.example@ssl@8443" }],
    ["a name outside ASCII, as link.js encodes it", "file://b%C3%BCcher.example/share/a.docx", true, [],
      { action: "ask", server: "bücher.example" }],
    ["a full stop outside ASCII ends a label", "file://fs01%E3%80%82example/share/x.docx", true, [],
      { action: "ask", server: "fs01\u3002example" }],
    ["a folder", "file://attacker.example/share/Projects/", true, [], { action: "ask", server: "attacker.example" }],
    ["allowUserServers false", "file://fs01/share/a.docx", false, ["fs01"], { action: "admin", server: "fs01" }],
    // Any other shape does not open.
    ["a server after localhost", "file://localhost///attacker.example/share/Q3.docx", true, [], { action: "outdated" }],
    ["a server as a path after localhost", "file://localhost/attacker.example/share/Q3.docx", true, [], { action: "outdated" }],
    ["text after @", "file://fs01@attacker.example/share/x.docx", true, [], { action: "outdated" }],
    ["a device path", "file://./UNC/attacker.example/share/x.docx", true, [], { action: "outdated" }],
    ["a short address", "file://127.1/share/x.docx", true, [], { action: "outdated" }],
    ["a hex address", "file://0x7f.1/share/x.docx", true, [], { action: "outdated" }],
    ["an address as one number", "file://2130706433/share/x.docx", true, [], { action: "outdated" }],
    ["an address with a part over 255", "file://192.168.1.300/share/x.docx", true, [], { action: "outdated" }],
    ["IPv6", "file://[::1]/share/x.docx", true, [], { action: "outdated" }],
    ["an empty label", "file://fs01..example/share/x.docx", true, [], { action: "outdated" }],
    ["two full stops outside ASCII: an empty label", "file://fs01%E3%80%82%E3%80%82example/share/x.docx", true, [],
      { action: "outdated" }],
    ["an address with a full-width stop", "file://127%EF%BC%8E1/share/x.docx", true, [], { action: "outdated" }],
    ["no share", "file://fs01/x.docx", true, [], { action: "outdated" }],
    ["no server, no drive", "file:///share/x.docx", true, [], { action: "outdated" }],
    ["a dot segment", "file://fs01/share/../x.docx", true, [], { action: "outdated" }],
    ["an encoded separator", "file://fs01/share%5C..%5Cx/a.docx", true, [], { action: "outdated" }],
    ["encoded line breaks", "file://fs01/share/a%0D%0Acalc.exe%0D%0A.docx", true, [], { action: "outdated" }],
    ["a query", "file://fs01/share/a.docx?x", true, [], { action: "outdated" }],
    ["a bad escape", "file://fs01/share/%E0%A4%A.docx", true, [], { action: "outdated" }],
    ["no file URL", "", true, [], { action: "outdated" }],
  ];
  for (const [helper, answer] of helpers) {
    for (const [what, fileUrl, allowUserServers, agreed, expected] of cases) {
      await t.test(`${helper}: ${what}`, () => {
        const decision = linkDecision({ answer, fileUrl, allowUserServers, agreed: (server) => agreed.includes(server) });
        assert.deepEqual(decision, { ...expected, outdated: true });
        const reading = ownReadingOf(fileUrl);
        assert.deepEqual(reading?.server ?? null, expected.server ?? null);
      });
    }
  }
  const refused = { plan: { verdict: "refused", code: "query-not-allowed" } };
  assert.deepEqual(linkDecision({ answer: refused, fileUrl: "file:///C:/a.docx", allowUserServers: true, agreed: () => true }),
    { action: "refused" }, "a refusal stands, from any helper");
});

test("a server in the helper's one spelling", async (t) => {
  // [as written or kept, the one spelling]
  const cases = [
    ["fs01", "fs01"],
    ["FS01", "fs01"],
    ["FS01@SSL", "fs01@ssl"],
    ["Dav.Example@SSL@8443", "dav.example@ssl@8443"],
    ["b%C3%BCcher.example", "bücher.example"],
    ["B%C3%9CCHER.example", "bÜcher.example"],
    ["fs%zz01", "fs%zz01"],
    ["192.168.1.10", "192.168.1.10"],
  ];
  for (const [server, spelled] of cases) {
    await t.test(server, () => {
      assert.equal(serverSpelling(server), spelled);
      assert.equal(serverSpelling(spelled), spelled);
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

test("the servers the user agreed to, each once in one spelling", async (t) => {
  // [kept, server, agreed (on) or taken back (off), the list after]
  const cases = [
    [[], "fs01.example", true, ["fs01.example"]],
    [["fs01.example"], "FS01.example", true, ["fs01.example"]],
    [["fs01.example"], "fs01.example@SSL", true, ["fs01.example", "fs01.example@ssl"]],
    [["a.example", "fs01.example", "FS01.example"], "fs01.example", true, ["a.example", "fs01.example"]],
    [["fs01.example", "FS01.example", "fs01.example@SSL"], "FS01.example", false, ["fs01.example@ssl"]],
    [["fs01.example"], "FS01.example", false, []],
    // Kept as an older version kept them: read in the one spelling.
    [["FS01.example", "b%C3%BCcher.example"], "bücher.example", false, ["fs01.example"]],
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
