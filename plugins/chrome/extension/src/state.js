// What the extension's pages and its background read about the sites and
// the file servers: the administrator's policy, the user's own lists and the
// host access granted.
import { api } from "./api.js";
import { readPolicy } from "./policy.js";
import { forgetServerMessage, pathChipsChanged, userSiteMessage } from "./sender.js";
import { toggledUserServers, userServersFrom } from "./servers.js";
import { openUserPathChipsStore, openUserServerStore, openUserSiteStore } from "./site-store.js";
import { sitePattern, siteText, toggledUserSites, userSitesFrom } from "./sites.js";

// The user's enabled sites: a list of origins such as "http://127.0.0.1"
// (a port is ignored).
let userSiteStore = null;
const userSites = () => (userSiteStore ??= openUserSiteStore());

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

// The user's switch for the Open chip beside paths written in a page's
// text, kept where no page can write (site-store.js); anything but false
// leaves it on.
let pathChipsStore = null;
const pathChipsOf = () => (pathChipsStore ??= openUserPathChipsStore());

export async function readUserPathChips() {
  return (await pathChipsOf().read()) !== false;
}

// The options page's part: writes the switch, then has the background
// follow it.
export async function writeUserPathChips(on) {
  await pathChipsOf().change(() => on === true);
  await api.runtime.sendMessage({ type: pathChipsChanged });
}

export async function readUserSites() {
  return userSitesFrom(await userSites().read());
}

// The background's part: the list after `site` was turned on or off.
export async function changeUserSite(site, on) {
  const written = await userSites().change((stored) => toggledUserSites(userSitesFrom(stored), site, on));
  return userSitesFrom(written);
}

// The pages' part: asks the background to turn `site` on or off.
export function askToChangeUserSite(site, on) {
  return api.runtime.sendMessage({ type: userSiteMessage, site: siteText(site), on });
}

// The file servers the user agreed to, each by its exact name as the
// desktop helper wrote it.
let userServerStore = null;
const userServers = () => (userServerStore ??= openUserServerStore());

export async function readUserServers() {
  return userServersFrom(await userServers().read());
}

// The background's part: the list after the user agreed to `server` or took
// the agreement back.
export async function changeUserServer(server, on) {
  return userServersFrom(await userServers().change((stored) => toggledUserServers(stored, server, on)));
}

// The options page's part: asks the background to take back `server`.
export function askToForgetServer(server) {
  return api.runtime.sendMessage({ type: forgetServerMessage, server });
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
