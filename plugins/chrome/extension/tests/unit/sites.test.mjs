// The administrator's policy, merged with the user's sites, and the popup's
// switch for a page.
import assert from "node:assert/strict";
import { test } from "node:test";

import { problemText, readPolicy } from "../../src/rules/policy.js";
import { getMessageFor } from "./i18n.mjs";
import {
  enabledSites, isPublicSuffix, parseSite, siteOfUrl, sitePattern, siteText, switchFor, toggledUserSites, userSitesFrom,
} from "../../src/rules/sites.js";

test("sites as users and administrators write them", async (t) => {
  // [written, its normal form or null, match pattern]
  const cases = [
    ["https://intranet.example", "https://intranet.example", "https://intranet.example/*"],
    ["https://Intranet.Example/", "https://intranet.example", "https://intranet.example/*"],
    ["http://127.0.0.1", "http://127.0.0.1", "http://127.0.0.1/*"],
    ["http://127.0.0.1:8123", "http://127.0.0.1", "http://127.0.0.1/*"],
    ["http://[::1]:8080", "http://[::1]", "http://[::1]/*"],
    ["*.intranet.example", "*.intranet.example", "*://*.intranet.example/*"],
    ["https://*.intranet.example", "https://*.intranet.example", "https://*.intranet.example/*"],
    ["wiki.example", "wiki.example", "*://wiki.example/*"],
    [" https://wiki.example ", "https://wiki.example", "https://wiki.example/*"],
    ["*", null], ["https://*", null], ["*.", null], ["https://intra*.example", null],
    ["ftp://intranet.example", null], ["file:///C:/", null], ["https://intranet.example/path", null],
    ["https://user@intranet.example", null], ["", null], [42, null], [null, null],
  ];
  for (const [written, normal, pattern] of cases) {
    await t.test(JSON.stringify(written), () => {
      const site = parseSite(written);
      if (normal === null) return assert.equal(site, null);
      assert.equal(siteText(site), normal);
      assert.equal(sitePattern(site), pattern);
    });
  }
});

test("the managed policy: defaults, values checked as Firefox does not", async (t) => {
  // [raw managed storage, sites, allowUserSites, showContextMenu, allowUserServers, names managed, number of problems]
  const every = ["allowUserSites", "showContextMenu", "allowUserServers", "pathChips"];
  const cases = [
    [undefined, [], true, true, true, [], 0],
    [{}, [], true, true, true, [], 0],
    [{ sites: ["https://intranet.example", "*.corp.example"] }, ["https://intranet.example", "*.corp.example"], true, true, true, ["sites"], 0],
    [{ sites: ["https://a.example", "https://A.example/"] }, ["https://a.example"], true, true, true, ["sites"], 0],
    [{ sites: ["https://a.example", "not a site", 3] }, ["https://a.example"], true, true, true, ["sites"], 2],
    [{ sites: "https://a.example" }, [], true, true, true, ["sites"], 1],
    [{ allowUserSites: false, showContextMenu: false }, [], false, false, true, ["allowUserSites", "showContextMenu"], 0],
    [{ allowUserSites: "false" }, [], false, true, true, ["allowUserSites"], 1],
    [{ allowUserSites: 1, showContextMenu: 0 }, [], true, false, true, ["allowUserSites", "showContextMenu"], 0],
    [{ allowUserServers: false }, [], true, true, false, ["allowUserServers"], 0],
    [{ allowUserServers: 0 }, [], true, true, false, ["allowUserServers"], 0],
    [{ allowUserServers: 1 }, [], true, true, true, ["allowUserServers"], 0],
    // Anything else is reported and taken as false: only the administrator allows servers.
    [{ allowUserServers: "true" }, [], true, true, false, ["allowUserServers"], 1],
    [{ allowUserServers: 2 }, [], true, true, false, ["allowUserServers"], 1],
    [{ allowUserServers: null }, [], true, true, false, ["allowUserServers"], 1],
    [{ pathChips: false }, [], true, true, true, ["pathChips"], 0],
    [{ pathChips: 1 }, [], true, true, true, ["pathChips"], 0],
    [{ pathChips: "yes" }, [], true, true, true, ["pathChips"], 1],
    [["https://a.example"], [], false, false, false, every, 1],
    ["sites", [], false, false, false, every, 1],
  ];
  for (const [raw, sites, allowUserSites, showContextMenu, allowUserServers, managed, problems] of cases) {
    await t.test(JSON.stringify(raw) ?? "undefined", () => {
      const policy = readPolicy(raw);
      assert.deepEqual(policy.sites.map(siteText), sites);
      assert.equal(policy.allowUserSites, allowUserSites);
      assert.equal(policy.showContextMenu, showContextMenu);
      assert.equal(policy.allowUserServers, allowUserServers);
      assert.deepEqual(policy.managed, managed);
      assert.equal(policy.problems.length, problems, JSON.stringify(policy.problems));
    });
  }
});

test("a switch is true, false or a registry 1 or 0; anything else is reported and turns it off", async (t) => {
  // [the value Firefox passes on, what the switch becomes; null: reported and off]
  const cases = [
    [true, true], [false, false], [1, true], [0, false],
    ["true", null], ["false", null], ["1", null], ["0", null], ["", null],
    [2, null], [-1, null], [0.5, null], [Number.NaN, null], [null, null], [[], null], [{}, null], [[true], null],
  ];
  for (const name of ["allowUserSites", "showContextMenu", "pathChips"]) {
    for (const [value, expected] of cases) {
      await t.test(`${name}: ${typeof value} ${JSON.stringify(value)}`, () => {
        const policy = readPolicy({ [name]: value });
        assert.equal(policy[name], expected ?? false);
        assert.deepEqual(policy.managed, [name]);
        assert.deepEqual(policy.problems, expected === null ? [{ setting: name, kind: "not-switch", value }] : []);
      });
    }
  }
});

test("a public suffix is refused to administrators and users alike", async (t) => {
  // [site as written, a public suffix of the Public Suffix List (ICANN or private section)]
  const cases = [
    ["*.com", true], ["https://*.co.uk", true], ["*.github.io", true], ["*.blogspot.com", true],
    ["*.kawasaki.jp", true], ["*.wiki", true], ["https://github.io", true], ["http://co.uk", true],
    ["https://kawasaki.jp", true],
    ["*.corp.example", false], ["*.foo.github.io", false], ["https://foo.github.io", false],
    ["https://city.kawasaki.jp", false], ["http://intranet.example", false], ["*.intranet", false],
    // A name without a dot is an intranet host, whatever top-level domain it shares its name with.
    ["http://wiki", false], ["http://intranet", false],
    ["http://127.0.0.1", false], ["http://[::1]", false],
  ];
  for (const [written, refused] of cases) {
    await t.test(written, () => {
      const site = parseSite(written);
      assert.equal(isPublicSuffix(site), refused);

      const policy = readPolicy({ sites: [written, "https://kept.example"] });
      assert.deepEqual(policy.sites.map(siteText), refused ? ["https://kept.example"] : [siteText(site), "https://kept.example"]);
      assert.deepEqual(policy.problems, refused ? [{ setting: "sites", kind: "public-suffix", value: written }] : []);

      // A user enables the site of a page, never a wildcard.
      if (site.scheme === "*" || site.host.startsWith("*.")) return;
      assert.deepEqual(userSitesFrom([written]).map(siteText), refused ? [] : [siteText(site)]);
      const page = `${siteText(site)}/docs/`;
      const state = switchFor(page, readPolicy(undefined), userSitesFrom([written]));
      assert.deepEqual({ on: state.on, locked: state.locked, reason: state.reason },
        refused ? { on: false, locked: true, reason: "public-suffix" } : { on: true, locked: false, reason: "user" });
    });
  }
});

test("the user's list keeps valid single sites only, each once", () => {
  assert.deepEqual(userSitesFrom(["http://127.0.0.1", "http://127.0.0.1:9000", "*.corp.example", "junk", "https://wiki.example"])
    .map(siteText), ["http://127.0.0.1", "https://wiki.example"]);
  assert.deepEqual(userSitesFrom(undefined), []);
  assert.deepEqual(userSitesFrom("http://127.0.0.1"), []);
});

test("enabled sites: the administrator's and, unless forbidden, the user's", async (t) => {
  const user = userSitesFrom(["https://wiki.example", "https://a.corp.example"]);
  const cases = [
    [{}, ["https://wiki.example", "https://a.corp.example"]],
    [{ sites: ["*.corp.example"] }, ["*.corp.example", "https://wiki.example"]],
    [{ sites: ["*.corp.example"], allowUserSites: false }, ["*.corp.example"]],
    [{ allowUserSites: false }, []],
    [{ sites: ["https://wiki.example"] }, ["https://wiki.example", "https://a.corp.example"]],
  ];
  for (const [raw, expected] of cases) {
    await t.test(JSON.stringify(raw), () => assert.deepEqual(enabledSites(readPolicy(raw), user).map(siteText), expected));
  }
});

test("the popup's switch for a page", async (t) => {
  const user = userSitesFrom(["https://wiki.example"]);
  // [page URL, raw policy, expected]
  const cases = [
    ["https://wiki.example/page?x#y", {}, { on: true, locked: false, reason: "user" }],
    ["https://wiki.example:8443/page", {}, { on: true, locked: false, reason: "user" }],
    ["http://wiki.example/page", {}, { on: false, locked: false, reason: "user" }],
    ["https://other.example/", {}, { on: false, locked: false, reason: "user" }],
    ["https://docs.corp.example/", { sites: ["*.corp.example"] }, { on: true, locked: true, reason: "admin" }],
    ["http://corp.example/", { sites: ["*.corp.example"] }, { on: true, locked: true, reason: "admin" }],
    ["https://wiki.example/", { allowUserSites: false }, { on: false, locked: true, reason: "user-sites-off" }],
    ["https://docs.corp.example/", { sites: ["*.corp.example"], allowUserSites: false }, { on: true, locked: true, reason: "admin" }],
    ["chrome://extensions/", {}, { available: false }],
    ["about:blank", {}, { available: false }],
    ["file:///C:/Docs/", {}, { available: false }],
    ["", {}, { available: false }],
  ];
  for (const [url, raw, expected] of cases) {
    await t.test(`${url} ${JSON.stringify(raw)}`, () => {
      const state = switchFor(url, readPolicy(raw), user);
      if (expected.available === false) return assert.deepEqual(state, { available: false });
      const { on, locked, reason } = state;
      assert.deepEqual({ on, locked, reason }, expected);
      assert.equal(siteText(state.site), siteText(siteOfUrl(url)));
    });
  }
});

test("turning the switch writes the user's list", () => {
  const user = userSitesFrom(["https://wiki.example", "http://127.0.0.1"]);
  const page = siteOfUrl("http://intranet.example:8080/a");
  assert.deepEqual(toggledUserSites(user, page, true), ["https://wiki.example", "http://127.0.0.1", "http://intranet.example"]);
  assert.deepEqual(toggledUserSites(user, siteOfUrl("http://127.0.0.1:9/"), false), ["https://wiki.example"]);
  assert.deepEqual(toggledUserSites(user, siteOfUrl("https://wiki.example/"), true), ["http://127.0.0.1", "https://wiki.example"]);
  assert.deepEqual(toggledUserSites([], page, false), []);
});

test("what the administrator set wrongly is told in the user's language, with the value as written", async (t) => {
  // [raw managed storage, what each locale's text holds besides the value]
  const cases = [
    [{ sites: ["https://a.example", "not a site"] }, { en: "not a site", de: "keine Website" }, '"not a site"'],
    [{ sites: "https://a.example" }, { en: "not a list", de: "keine Liste" }, '"https://a.example"'],
    [{ sites: ["*.com"] }, { en: "many owners", de: "vieler verschiedener Betreiber" }, '"*.com"'],
    [{ allowUserServers: "yes" }, { en: "taken as false", de: "als false genommen" }, '"yes"'],
    [["https://a.example"], { en: "every switch is off", de: "alle Schalter sind aus" }, null],
  ];
  for (const locale of ["en", "de"]) {
    const getMessage = getMessageFor(locale);
    for (const [raw, words, value] of cases) {
      await t.test(`${locale}: ${JSON.stringify(raw)}`, () => {
        const texts = readPolicy(raw).problems.map((problem) => problemText(problem, getMessage));
        assert.equal(texts.length, 1, texts.join("; "));
        assert.ok(texts[0].includes(words[locale]), texts[0]);
        if (value) assert.ok(texts[0].includes(value), texts[0]);
        assert.doesNotMatch(texts[0], /\$|undefined/);
      });
    }
  }
});
