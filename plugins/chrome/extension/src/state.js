// What the extension's pages and its background read besides the user's
// own choices (site-store.js): the administrator's policy, the host access
// granted, and the last few results of this browser session.
import { api } from "./api.js";
import { readPolicy } from "./policy.js";
import { recentLimit, withRecent } from "./recent.js";
import { sitePattern } from "./sites.js";

// storage.session key of the last few results (gone when the browser ends).
export const recentKey = "recent";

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

export function hasAccess(site) {
  return api.permissions.contains({ origins: [sitePattern(site)] });
}

export async function readRecent() {
  const stored = await api.storage.session.get(recentKey);
  return Array.isArray(stored[recentKey]) ? stored[recentKey] : [];
}

// The background's part, one entry at a time (it chains the calls).
export async function addRecent(entry) {
  await api.storage.session.set({ [recentKey]: withRecent(await readRecent(), entry, recentLimit) });
}
