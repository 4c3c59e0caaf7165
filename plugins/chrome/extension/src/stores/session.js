// What this browser session keeps, in storage.session, which content
// scripts cannot read and which ends with the browser: the last few results
// ("Recent documents" in the popup) and the requests the notices name. Each
// write is one step; the background runs them one at a time
// (background/serial.js).
import { api } from "../shared/api.js";
import { recentLimit, withRecent } from "../rules/recent.js";

// Key of the last few results.
export const recentKey = "recent";

export async function readRecent() {
  const stored = await api.storage.session.get(recentKey);
  return Array.isArray(stored[recentKey]) ? stored[recentKey] : [];
}

export async function addRecent(entry) {
  await api.storage.session.set({ [recentKey]: withRecent(await readRecent(), entry, recentLimit) });
}

// What the background keeps of each request a notice shows, by its tab and
// the id the content script gave it, so that the notice's buttons act on
// what was clicked and not on anything the page says later; the newest
// `requestLimit` are kept.
const requestPrefix = "request ";
const requestIndex = "requests";
export const requestLimit = 50;

export const requestKey = (tabId, id) => `${requestPrefix}${tabId} ${id}`;

export async function keepRequest(key, record) {
  const { [requestIndex]: index = [] } = await api.storage.session.get(requestIndex);
  const kept = [...index.filter((one) => one !== key), key];
  const gone = kept.slice(0, -requestLimit);
  await api.storage.session.set({ [key]: record, [requestIndex]: kept.slice(-requestLimit) });
  if (gone.length) await api.storage.session.remove(gone);
}

// The request kept under `key`, or null: none, or it is gone.
export async function requestOf(key) {
  const stored = await api.storage.session.get(key);
  return stored[key] ?? null;
}
