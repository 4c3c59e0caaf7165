// The user's list of sites, out of content scripts' reach: kept in the
// extension origin's records (IndexedDB in the browser), moved once from
// storage.local, where older versions kept it and where pages' content
// scripts can write.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { askBackground, legacyKey, listStore, migrateUserServers, siteStore } from "../../src/stores/choices.js";
import { toggledUserServers } from "../../src/rules/servers.js";

// In-memory records, with IndexedDB's one-transaction read and write.
function memoryRecords(initial = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    async read(key) {
      return structuredClone(values.get(key));
    },
    async change(key, next) {
      const value = next(structuredClone(values.get(key)));
      values.set(key, structuredClone(value));
      return value;
    },
  };
}

// A storage.local that notes every call made to it.
function legacyArea(initial = {}) {
  const values = new Map(Object.entries(initial));
  const calls = [];
  return {
    values,
    calls,
    async get(key) {
      calls.push(["get", key]);
      return values.has(key) ? { [key]: structuredClone(values.get(key)) } : {};
    },
    async remove(key) {
      calls.push(["remove", key]);
      values.delete(key);
    },
    // What a content script can do.
    write(key, value) {
      values.set(key, value);
    },
  };
}

test("the old storage.local list is moved once, and what a page writes there later stays unread", async (t) => {
  // [old storage.local value (undefined: none), records before, the list read, the old key's calls]
  const cases = [
    [["http://a.example", "https://b.example"], {}, ["http://a.example", "https://b.example"], [["get", "sites"], ["remove", "sites"]]],
    [undefined, {}, [], [["get", "sites"], ["remove", "sites"]]],
    ["http://a.example", {}, [], [["get", "sites"], ["remove", "sites"]]],
    [{ sites: ["http://a.example"] }, {}, [], [["get", "sites"], ["remove", "sites"]]],
    // Moved before (an empty list too): the old key is not even read.
    [["http://old.example"], { sites: ["http://new.example"] }, ["http://new.example"], []],
    [["http://old.example"], { sites: [] }, [], []],
  ];
  for (const [old, before, expected, calls] of cases) {
    await t.test(`${JSON.stringify(old)} ${JSON.stringify(before)}`, async () => {
      const records = memoryRecords(before);
      const legacy = legacyArea(old === undefined ? {} : { [legacyKey]: old });
      const store = siteStore(records, legacy);
      assert.deepEqual(await store.read(), expected);
      assert.deepEqual(legacy.calls, calls);
      assert.deepEqual(records.values.get("sites"), expected);

      legacy.write(legacyKey, ["http://page.example"]);
      assert.deepEqual(await store.read(), expected);
      assert.deepEqual(await siteStore(records, legacy).read(), expected, "another page of the extension");
      assert.deepEqual(legacy.calls, calls);
    });
  }
});

test("changes go to the records alone, the old list moved first", async () => {
  const records = memoryRecords();
  const legacy = legacyArea({ [legacyKey]: ["http://a.example"] });
  const store = siteStore(records, legacy);
  assert.deepEqual(await store.change((list) => [...list, "http://b.example"]), ["http://a.example", "http://b.example"]);
  legacy.write(legacyKey, ["http://page.example"]);
  assert.deepEqual(await store.change((list) => list.slice(1)), ["http://b.example"]);
  assert.deepEqual(await store.read(), ["http://b.example"]);
  assert.deepEqual(legacy.calls, [["get", "sites"], ["remove", "sites"]]);
});

test("two pages of the extension moving the old list at once keep it once", async () => {
  const records = memoryRecords();
  const legacy = legacyArea({ [legacyKey]: ["http://a.example"] });
  const lists = await Promise.all([siteStore(records, legacy).read(), siteStore(records, legacy).read()]);
  assert.deepEqual(lists, [["http://a.example"], ["http://a.example"]]);
  assert.deepEqual(records.values.get("sites"), ["http://a.example"]);
  assert.equal(legacy.values.has(legacyKey), false);
});

test("a failed move is tried again at the next read", async () => {
  const records = memoryRecords();
  const legacy = legacyArea({ [legacyKey]: ["http://a.example"] });
  const get = legacy.get;
  legacy.get = async () => {
    legacy.get = get;
    throw new Error("storage is busy");
  };
  const store = siteStore(records, legacy);
  await assert.rejects(store.read(), /storage is busy/);
  assert.deepEqual(await store.read(), ["http://a.example"]);
});

test("the servers the user agreed to are kept beside the sites, in one spelling, and taken back", async () => {
  const records = memoryRecords({ sites: ["http://a.example"] });
  const servers = listStore(records, "servers");
  assert.deepEqual(await servers.read(), []);
  for (const server of ["fs01.example", "FS01.example", "fs01.example@SSL"]) {
    await servers.change((list) => toggledUserServers(list, server, true));
  }
  assert.deepEqual(await servers.read(), ["fs01.example", "fs01.example@ssl"]);
  assert.deepEqual(await servers.change((list) => toggledUserServers(list, "FS01.example", false)), ["fs01.example@ssl"]);
  assert.deepEqual(await listStore(records, "servers").read(), ["fs01.example@ssl"], "another page of the extension");
  assert.deepEqual(records.values.get("sites"), ["http://a.example"]);
});

test("answers kept as the helper once wrote the server are written again in its one spelling", async (t) => {
  // [what, kept before, kept after]
  const cases = [
    ["nothing kept", undefined, []],
    ["letter cases of one server, and its WebDAV name", ["FS01", "fs01", "Fs01@SSL"], ["fs01", "fs01@ssl"]],
    ["an escaped name and its letters", ["b%C3%BCcher.example", "bücher.example", "BÜCHER.example"],
      ["bücher.example", "bÜcher.example"]],
    ["what is not a name", ["a.example", 7, null, ""], ["a.example"]],
  ];
  for (const [what, before, after] of cases) {
    await t.test(what, async () => {
      const records = memoryRecords(before === undefined ? {} : { servers: before });
      assert.deepEqual(await migrateUserServers(listStore(records, "servers")), after);
      assert.deepEqual(records.values.get("servers"), after);
    });
  }
});

test("a page's change counts only once the background answers that it is written", async (t) => {
  const message = { type: "set-user-site", site: "http://a.example", on: true };
  // [what, the background's answer (a function: it may throw), the code the page words (null: resolves)]
  const cases = [
    ["written", async () => true, null],
    ["not a site", async () => false, "not-saved"],
    ["the write failed", async () => ({ failed: "not-saved" }), "not-saved"],
    ["an exception's text in place of a code", async () => ({ failed: "QuotaExceededError: the quota" }), "no-answer"],
    ["no listener answered", async () => undefined, "no-answer"],
    ["an answer that is not true", async () => "yes", "no-answer"],
    ["no background", async () => { throw new Error("Could not establish connection"); }, "no-answer"],
  ];
  for (const [what, answer, rejects] of cases) {
    await t.test(what, async () => {
      const sent = [];
      const send = (sentMessage) => {
        sent.push(sentMessage);
        return answer();
      };
      if (rejects) await assert.rejects(askBackground(send, message), (error) => error.code === rejects);
      else assert.equal(await askBackground(send, message), undefined);
      assert.deepEqual(sent, [message]);
    });
  }
});

test("a change resolves once written, and a failed write rejects and keeps the list as it was", async () => {
  const records = memoryRecords({ sites: ["http://a.example"] });
  const store = siteStore(records, legacyArea());
  // The write completes only when the records say so.
  let commit = null;
  const change = records.change;
  records.change = (key, next) => new Promise((resolve) => { commit = () => resolve(change(key, next)); });
  let written = false;
  const pending = store.change((list) => [...list, "http://b.example"]).then(() => { written = true; });
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(written, false, "not resolved before the records committed");
  commit();
  await pending;
  assert.deepEqual(records.values.get("sites"), ["http://a.example", "http://b.example"]);

  records.change = async () => { throw new Error("the transaction was aborted"); };
  await assert.rejects(store.change((list) => list.slice(1)), /aborted/);
  records.change = change;
  assert.deepEqual(await store.read(), ["http://a.example", "http://b.example"]);
});

test("no code but the store's move touches storage.local", () => {
  const src = new URL("../../src/", import.meta.url);
  const files = readdirSync(src, { recursive: true }).filter((file) => file.endsWith(".js"));
  const touching = files.filter((file) => readFileSync(new URL(file, src), "utf8").includes("storage.local"));
  assert.deepEqual(touching, ["stores/choices.js"]);
});
