// The generated manifests: what differs between the builds, and that every
// file and text they name exists.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { chromiumIdFromKey, firefoxId, keyFromPem, manifestFor, originPattern } from "../../tools/manifest.mjs";
import { contentScriptFiles, contentScriptId } from "../../src/rules/content_scripts.js";
import { messagesOf } from "./i18n.mjs";

const devIds = JSON.parse(readFileSync(new URL("../../dev-ids.json", import.meta.url), "utf8"));
const devKey = keyFromPem(readFileSync(new URL("../../tools/dev-key.pub.pem", import.meta.url), "utf8"));
const build = (options) => manifestFor({ version: "1.2.3", devKey, ...options });

test("the development key gives the id the README and the tests use", async () => {
  assert.equal(await chromiumIdFromKey(devKey), devIds.chromium);
  assert.equal(build({ target: "chromium", dev: true }).key, devKey);
  assert.equal(build({ target: "chromium" }).key, undefined);
});

test("Chromium runs a service worker; Firefox background scripts and a fixed id", () => {
  const chromium = build({ target: "chromium" });
  assert.deepEqual(chromium.background, { service_worker: "background/main.js", type: "module" });
  assert.equal(chromium.browser_specific_settings, undefined);
  const firefox = build({ target: "firefox", dev: true });
  assert.deepEqual(firefox.background, { scripts: ["background/main.js"], type: "module" });
  assert.equal(firefox.browser_specific_settings.gecko.id, firefoxId);
  assert.equal(firefoxId, devIds.firefox);
  assert.equal(firefox.key, undefined);
});

test("permissions: the same few everywhere; host access by variant", () => {
  for (const target of ["chromium", "firefox"]) {
    const store = build({ target });
    assert.deepEqual(store.permissions, ["nativeMessaging", "storage", "contextMenus", "scripting", "activeTab"]);
    assert.deepEqual(store.optional_host_permissions, ["http://*/*", "https://*/*"]);
    assert.equal(store.host_permissions, undefined);
    const managed = build({ target, variant: "managed" });
    assert.deepEqual(managed.permissions, store.permissions);
    assert.deepEqual(managed.host_permissions, ["http://*/*", "https://*/*"]);
    assert.equal(managed.optional_host_permissions, undefined);
    // No page of the extension is open to web pages: not the question window.
    assert.equal(store.web_accessible_resources, undefined);
    assert.equal(managed.web_accessible_resources, undefined);
    // A test build differs from the store build by its one site only.
    const testBuild = build({ target, testSites: ["http://127.0.0.1:8123"] });
    assert.deepEqual(testBuild.host_permissions, ["http://127.0.0.1/*"]);
    const { host_permissions: _, ...rest } = testBuild;
    assert.deepEqual(rest, store);
  }
});

test("bad options are refused", () => {
  assert.throws(() => build({ target: "edge" }), /unknown target/);
  assert.throws(() => build({ target: "chromium", variant: "enterprise" }), /unknown variant/);
  assert.throws(() => build({ target: "chromium", version: "1.02" }), /not a version/);
  assert.throws(() => build({ target: "chromium", version: "1.2.3.4.5" }), /not a version/);
  assert.throws(() => build({ target: "chromium", version: "70000" }), /not a version/);
  assert.throws(() => build({ target: "chromium", testSites: ["ftp://127.0.0.1"] }), /not an http/);
  assert.equal(originPattern("https://Intranet.Example:443/"), "https://intranet.example/*");
  assert.equal(originPattern("https://intranet.example/path"), null);
});

test("every file and text a manifest names exists", () => {
  const src = new URL("../../src/", import.meta.url);
  const manifest = build({ target: "firefox" });
  const files = [
    ...Object.values(manifest.icons), ...Object.values(manifest.action.default_icon), manifest.action.default_popup,
    manifest.options_ui.page, manifest.storage.managed_schema, ...manifest.background.scripts,
    ...contentScriptFiles(true),
  ];
  for (const file of files) assert.ok(existsSync(new URL(file, src)), file);
  for (const locale of ["en", "de"]) {
    const messages = messagesOf(locale);
    for (const value of [manifest.name, manifest.description, manifest.action.default_title]) {
      const key = /^__MSG_(\w+)__$/.exec(value)[1];
      assert.ok(messages[key], `${locale}: ${key}`);
    }
    // Chromium refuses a description longer than 132 characters.
    assert.ok(messages.extensionDescription.message.length <= 132, locale);
  }
});

test("the managed schema declares what the code reads", async () => {
  const schema = JSON.parse(readFileSync(new URL("../../src/managed_schema.json", import.meta.url), "utf8"));
  const { readPolicy } = await import("../../src/rules/policy.js");
  assert.equal(schema.type, "object");
  // Every setting of the policy object, by the type its default has: a list,
  // a switch, or text that is not set (null).
  const { managed, problems, ...settings } = readPolicy(undefined);
  assert.deepEqual(Object.keys(schema.properties).sort(), Object.keys(settings).sort());
  const typeOf = (value) => (Array.isArray(value) ? "array" : value === null ? "string" : typeof value);
  for (const [name, value] of Object.entries(settings)) assert.equal(schema.properties[name].type, typeOf(value), name);
});

// The end-to-end tests read dev-ids.json (testing/browsers/extension.py); each key is
// read there and names what the code names, so neither can drift alone.
test("dev-ids.json holds what the tests read, as the code names it", async () => {
  const { messages } = await import("../../src/rules/sender.js");
  const driver = new URL("../../../../../testing/browsers/", import.meta.url);
  const harness = readdirSync(driver).filter((file) => file.endsWith(".py"))
    .map((file) => readFileSync(new URL(file, driver), "utf8")).join("")
    + readFileSync(new URL("../e2e/extension_test.py", import.meta.url), "utf8");
  const read = [...harness.matchAll(/IDS\["(\w+)"\]/g)].map((match) => match[1]);
  assert.deepEqual(Object.keys(devIds).sort(), [...new Set(read)].sort());

  assert.equal(devIds.userSiteMessage, messages.setUserSite.type);
  assert.equal(devIds.contentScriptId, contentScriptId);
  // The notice's attribute, as notice.js sets it (an attribute or its dataset name).
  const attribute = /^\[(data-[a-z-]+)\]$/.exec(devIds.noticeSelector)?.[1];
  assert.ok(attribute, devIds.noticeSelector);
  const dataset = attribute.slice(5).replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());
  const notice = readFileSync(new URL("../../src/content/notice.js", import.meta.url), "utf8");
  assert.ok(notice.includes(`"${attribute}"`) || notice.includes(`dataset.${dataset} =`), attribute);
});
