// What the extension's pages and its background read besides the user's
// own choices (stores/choices.js) and the session (stores/session.js): the
// administrator's policy, and the host access the browser granted.
import { api } from "../shared/api.js";
import { readPolicy } from "../rules/policy.js";
import { sitePattern } from "../rules/sites.js";

// Chromium may answer this only a few seconds after the browser started;
// the promise then resolves late, and callers wait for it rather than take
// "not answered yet" for "no policy". Firefox rejects when no policy exists.
export async function readManagedPolicy() {
  let raw;
  try {
    raw = await api.storage.managed.get();
  } catch {
    // Firefox rejects where no policy exists: none.
    raw = undefined;
  }
  return readPolicy(raw && Object.keys(raw).length ? raw : undefined);
}

export function hasAccess(site) {
  return api.permissions.contains({ origins: [sitePattern(site)] });
}
