// What the extension's pages and its background read about the sites: the
// administrator's policy, the user's own list and the host access granted.
import { api } from "./api.js";
import { readPolicy } from "./policy.js";
import { sitePattern, userSitesFrom } from "./sites.js";

// storage.local key of the user's enabled sites: a list of origins such as
// "http://127.0.0.1" (a port is ignored). A test may write it directly.
export const userSitesKey = "sites";

// storage.session key of the last few results (gone when the browser ends).
export const recentKey = "recent";
export const recentLimit = 5;

// Chromium may answer this only a few seconds after the browser started;
// the promise then resolves late, and callers wait for it rather than take
// "not answered yet" for "no policy". Firefox rejects when no policy exists.
export async function readManagedPolicy() {
  let raw;
  try {
    raw = await api.storage.managed.get();
  } catch {
    raw = undefined;
  }
  return readPolicy(raw && Object.keys(raw).length ? raw : undefined);
}

export async function readUserSites() {
  const stored = await api.storage.local.get(userSitesKey);
  return userSitesFrom(stored[userSitesKey]);
}

export function hasAccess(site) {
  return api.permissions.contains({ origins: [sitePattern(site)] });
}

export async function readRecent() {
  const stored = await api.storage.session.get(recentKey);
  return Array.isArray(stored[recentKey]) ? stored[recentKey] : [];
}

export async function addRecent(entry) {
  const recent = await readRecent();
  await api.storage.session.set({ [recentKey]: [entry, ...recent].slice(0, recentLimit) });
}
