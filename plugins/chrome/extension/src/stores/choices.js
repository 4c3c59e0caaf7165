// Where the user's own choices are kept, the sites they enabled, the file
// servers they agreed to and their switch for the Open chip: the extension
// origin's IndexedDB. This module alone reads and writes them. The
// background and the extension's pages share the database; a content
// script that opens IndexedDB reaches the page's storage instead
// (https://developer.chrome.com/docs/extensions/develop/concepts/storage-and-cookies),
// so no page can add a site or a server. storage.local, where older versions kept the
// list, is open to content scripts in both browsers, and
// storage.setAccessLevel closes storage.session only
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/storage/StorageArea/setAccessLevel).
//
// The background is the one writer: the popup, the options page and the
// question window ask it (askBackground), and each asking page awaits the
// answer and shows the user a write that failed.
import { api } from "../shared/api.js";
import { messages } from "../rules/sender.js";
import { toggledUserServers, userServersFrom } from "../rules/servers.js";
import { siteText, toggledUserSites, userSitesFrom } from "../rules/sites.js";

// The storage.local key of older versions' list, moved here once.
export const legacyKey = "sites";

// The stores of the background and the extension's pages, over one
// connection to the database, opened at the first use.
let shared = null;
const ownRecords = () => (shared ??= indexedDbRecords(globalThis.indexedDB));
let sites = null;
let servers = null;
const siteList = () => (sites ??= siteStore(ownRecords(), api.storage.local));
const serverList = () => (servers ??= listStore(ownRecords(), "servers"));
const pathChipsKey = "pathChips";

// --- Reading: the background and the pages -----------------------------

// The user's enabled sites, valid entries only ("http://127.0.0.1"; a port
// is ignored).
export async function readUserSites() {
  return userSitesFrom(await siteList().read());
}

// The file servers the user agreed to, each once, in the desktop helper's
// one spelling (servers.js serverSpelling).
export async function readUserServers() {
  return userServersFrom(await serverList().read());
}

// The user's switch for the Open chip beside paths written in a page's
// text; anything but false leaves it on.
export async function readUserPathChips() {
  return (await ownRecords().read(pathChipsKey)) !== false;
}

// --- Writing: the background alone -------------------------------------

// The list after `site` was turned on or off.
export async function changeUserSite(site, on) {
  return userSitesFrom(await siteList().change((stored) => toggledUserSites(userSitesFrom(stored), site, on)));
}

// The list after the user agreed to `server` or took the agreement back.
export async function changeUserServer(server, on) {
  return userServersFrom(await serverList().change((stored) => toggledUserServers(stored, server, on)));
}

// The answers kept by versions that kept each server as the helper wrote it
// ("FS01", "b%C3%BCcher.example"), written again in the one spelling, each
// once: when the extension is installed or updated. `list`: the store's own
// list, or a test's.
export function migrateUserServers(list = serverList()) {
  return list.change((stored) => userServersFrom(stored));
}

export async function writeUserPathChips(on) {
  await ownRecords().change(pathChipsKey, () => on === true);
}

// --- Asking the background: the pages -----------------------------------

// Sends `message` to the background and waits for its answer: true once the
// change is written. Anything else rejects with an error whose code the
// page words (pages/common.js problemSentence): the background's own
// ({ failed: code }, shared/messages.js; false: not written), or
// "no-answer" for no background, no answer or one it does not know.
// send: runtime.sendMessage, or a test's.
export async function askBackground(send, message) {
  // A send that throws or rejects found no background to answer.
  const answer = await Promise.resolve().then(() => send(message)).catch(() => undefined);
  if (answer === true) return;
  const code = answer === false ? "not-saved" : backgroundCode(answer);
  throw Object.assign(new Error(`${message.type}: ${code}`), { code });
}

// The code of a failure the background answered with, or "no-answer".
export function backgroundCode(answer) {
  return failureCodes.has(answer?.failed) ? answer.failed : "no-answer";
}

const failureCodes = new Set(Object.values(messages).map((row) => row.failure).filter(Boolean));

const send = (message) => api.runtime.sendMessage(message);

// Turns `site` on or off. tabId: the tab the popup was opened on, whose
// page gets the content script at once when the site goes on.
export function askToChangeUserSite(site, on, tabId) {
  return askBackground(send, { type: messages.setUserSite.type, site: siteText(site), on, ...(Number.isInteger(tabId) ? { tabId } : {}) });
}

// Takes back the user's agreement to `server` (an agreement is given only
// in the question window, consent/).
export function askToForgetServer(server) {
  return askBackground(send, { type: messages.forgetServer.type, server });
}

export function askToSetPathChips(on) {
  return askBackground(send, { type: messages.setPathChips.type, on });
}

const recordKey = "sites";

// A list kept under `key` in the records: read() and change(next), as below.
export function listStore(records, key) {
  return {
    read: async () => (await records.read(key)) ?? [],
    change: (next) => records.change(key, (current) => next(current ?? [])),
  };
}

// The list over a store of records and the old storage.local area, given
// by the caller (tests give their own):
//   records.read(key)          -> Promise of the value, or undefined
//   records.change(key, next)  -> Promise of next(current value), written in one transaction
//   legacy                     -> a storage area: get(key), remove(key)
// A list exists in the records once it was moved, even an empty one, and
// the old key is read no more: what a page writes there later stays unread.
export function siteStore(records, legacy) {
  let moving = null;

  function moveOnce() {
    moving ??= (async () => {
      if (await records.read(recordKey) !== undefined) return;
      const old = (await legacy.get(legacyKey))[legacyKey];
      // Another page of the extension may have moved it meanwhile.
      await records.change(recordKey, (current) => current ?? (Array.isArray(old) ? old : []));
      await legacy.remove(legacyKey);
    })().catch((error) => {
      moving = null;
      throw error;
    });
    return moving;
  }

  const list = listStore(records, recordKey);
  return {
    // The list as stored: entries the caller still has to check.
    async read() {
      await moveOnce();
      return list.read();
    },
    // Writes next(the current list); returns what was written.
    async change(next) {
      await moveOnce();
      return list.change(next);
    },
  };
}

// The records in this origin's IndexedDB: one object store of values by key.
export function indexedDbRecords(indexedDB, name = "docbridge") {
  const storeName = "settings";
  let opened = null;

  const done = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

  function database() {
    opened ??= new Promise((resolve, reject) => {
      const request = indexedDB.open(name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(storeName);
      request.onsuccess = () => {
        // Another context of the extension opening a newer version (or
        // deleting the database) waits until every older connection closes.
        request.result.onversionchange = () => {
          request.result.close();
          opened = null;
        };
        resolve(request.result);
      };
      request.onerror = () => reject(request.error);
    }).catch((error) => {
      opened = null;
      throw error;
    });
    return opened;
  }

  return {
    async read(key) {
      const db = await database();
      return done(db.transaction(storeName).objectStore(storeName).get(key));
    },
    async change(key, next) {
      const db = await database();
      const transaction = db.transaction(storeName, "readwrite");
      const committed = new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error);
      });
      const store = transaction.objectStore(storeName);
      // Read and write in the one transaction: no other change comes between.
      const value = next(await done(store.get(key)));
      store.put(value, key);
      await committed;
      return value;
    },
  };
}
