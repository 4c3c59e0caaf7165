// The content script's registration and the context menu, kept as the
// enabled sites, the host access granted and the policy want them.
import { api } from "../shared/api.js";
import { contentScriptFiles, contentScriptId, framesToInject, registrationChange } from "../rules/content_scripts.js";
import { enabledSites, siteCovers, siteOfUrl, sitePattern } from "../rules/sites.js";
import { readUserPathChips, readUserSites } from "../stores/choices.js";
import { hasAccess, readManagedPolicy } from "../stores/managed.js";
import { serial } from "./serial.js";

export const menuIds = Object.freeze({ open: "docbridge-open", show: "docbridge-show", path: "docbridge-open-path" });

const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);

// The sites the extension acts on now: enabled, and with host access; and
// the policy they come from.
export async function activeSites() {
  const [policy, userSites] = await Promise.all([readManagedPolicy(), readUserSites()]);
  const sites = enabledSites(policy, userSites);
  const access = await Promise.all(sites.map(hasAccess));
  return { policy, sites: sites.filter((_, index) => access[index]) };
}

// Registers the content script for exactly the enabled sites this
// extension has host access to, in every frame, or unregisters it when
// there are none, and shows the context menu unless the policy hides it.
// Nothing changes before the policy was read: Chromium answers that only a
// few seconds after it started, and an unanswered read is not "no sites".
// Registrations outlive the browser session
// (persistAcrossSessions defaults to true:
// https://developer.chrome.com/docs/extensions/reference/api/scripting#type-RegisteredContentScript),
// so this runs when something changed, not at every start of the worker.
// A change of the sites or the files updates the one registration in place
// (https://developer.chrome.com/docs/extensions/reference/api/scripting#method-updateContentScripts,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/scripting/updateContentScripts);
// it is registered when the first site comes and unregistered when the last
// one goes, as a registration cannot have no matches.
// A registration may outlive an update of the extension with the file
// paths of the version that made it; runtime.onInstalled, which fires for an
// update too (reason "update":
// https://developer.chrome.com/docs/extensions/reference/api/runtime#event-onInstalled,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/onInstalled),
// runs this, and files that differ are replaced there, so a registration
// never names files the new version no longer has.
// The Open chip beside paths written as text (content/chip.js) is part of
// the content script only while both the administrator and the user leave
// it on: where it is off, no pointer is watched at all. Pages loaded before
// a change keep what they had until they are reloaded.
async function syncSites() {
  const [{ policy, sites }, chips] = await Promise.all([activeSites(), chipsOn()]);
  const matches = [...new Set(sites.map(sitePattern))].sort();
  const js = contentScriptFiles(chips);

  await syncMenu(policy, matches, chips);
  await applyRegistration(api.scripting, { js, matches });
}

// Makes the registration what `wanted` ({ js, matches }) says, through
// `scripting` (the browser's, or a test's). An update that the browser
// refuses (it checks the files: "if there are errors during script parsing
// and file validation ... no scripts are updated",
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/scripting/updateContentScripts)
// is done again as unregister and register, so that an older version's
// registration never stays.
export async function applyRegistration(scripting, wanted) {
  const [current] = await scripting.getRegisteredContentScripts({ ids: [contentScriptId] });
  const change = registrationChange(current ?? null, wanted);
  if (change === "register") await scripting.registerContentScripts([registration(wanted)]);
  if (change === "unregister") await scripting.unregisterContentScripts({ ids: [contentScriptId] });
  if (change === "update") {
    try {
      await scripting.updateContentScripts([{ id: contentScriptId, ...wanted }]);
    } catch (error) {
      console.info("DocBridge: the registration is made anew:", error);
      await scripting.unregisterContentScripts({ ids: [contentScriptId] });
      await scripting.registerContentScripts([registration(wanted)]);
    }
  }
}

const registration = ({ js, matches }) => ({ id: contentScriptId, js, matches, allFrames: true, runAt: "document_start" });

// Whether the Open chip is part of the content script: neither the
// administrator nor the user turned it off.
async function chipsOn() {
  const [policy, userChips] = await Promise.all([readManagedPolicy(), readUserPathChips()]);
  return policy.pathChips && userChips;
}

// The menu is offered on the enabled sites alone (documentUrlPatterns:
// https://developer.chrome.com/docs/extensions/reference/api/contextMenus,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/menus/create);
// its click goes through the frame's content script and is checked as a
// click on the page is.
// "Open this path" is offered for a selection (contexts "selection") where
// paths written as text are opened at all.
async function syncMenu(policy, matches, chips) {
  await api.contextMenus.removeAll();
  if (!policy.showContextMenu || !matches.length) return;
  // No targetUrlPatterns: they are match patterns, which cannot name the
  // ms-word:, ms-excel: and ms-powerpoint: schemes; a link that is not an
  // Office document gets a notice saying so.
  api.contextMenus.create({ id: menuIds.open, title: getMessage("menuOpen"), contexts: ["link"], documentUrlPatterns: matches });
  api.contextMenus.create({ id: menuIds.show, title: getMessage("menuShow"), contexts: ["link"], documentUrlPatterns: matches });
  if (chips) {
    api.contextMenus.create({ id: menuIds.path, title: getMessage("menuOpenPath"), contexts: ["selection"], documentUrlPatterns: matches });
  }
}

// One update at a time, each reading the state afresh. It never fails: a
// registration that could not be made is told in the console and tried
// again at the next change.
const syncing = serial();
export function sync() {
  return syncing(syncSites).catch((error) => {
    console.error("DocBridge: could not register the content script:", error);
  });
}

// The page the popup was opened on gets the content script at once when the
// user switches its site on, so the switch needs no reload. The popup's
// activeTab grant, and the host access the user just gave, let the
// background inject it
// (https://developer.chrome.com/docs/extensions/develop/concepts/activeTab,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/activeTab_permission,
// https://developer.chrome.com/docs/extensions/reference/api/scripting#method-executeScript,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/scripting/executeScript):
// into the frames on enabled sites that do not have it yet (a page whose
// site was switched off and on again keeps the one it has), as the
// registration would have at the page's load. The tab must still show a
// page of the site.
async function injectInto(tabId, site) {
  const [{ sites }, chips, tab] = await Promise.all([activeSites(), chipsOn(), api.tabs.get(tabId)]);
  const enabled = (url) => {
    const at = siteOfUrl(url ?? "");
    return at !== null && sites.some((listed) => siteCovers(listed, at));
  };
  if (!sites.some((listed) => siteCovers(listed, site)) || !enabled(tab.url)) return;
  const frames = await api.scripting.executeScript({
    target: { tabId, allFrames: true },
    func: () => ({ url: location.href, loaded: globalThis.docbridgeContent === true }),
  });
  const frameIds = framesToInject(frames, enabled);
  if (frameIds.length) await api.scripting.executeScript({ target: { tabId, frameIds }, files: contentScriptFiles(chips) });
}

// Tabs waiting for the user's answer to the access request for their site,
// by the site's pattern: the popup tells the background before the browser
// asks, as Firefox may close the popup meanwhile.
const awaitingAccess = new Map();

export function injectOnceAllowed(tabId, site) {
  const pattern = sitePattern(site);
  awaitingAccess.set(pattern, { tabId, site });
  return hasAccess(site).then((granted) => (granted ? injectAwaited(pattern) : undefined));
}

export function injectAwaited(pattern) {
  const waiting = awaitingAccess.get(pattern);
  if (!waiting || !awaitingAccess.delete(pattern)) return Promise.resolve();
  return injectInto(waiting.tabId, waiting.site).catch((error) => {
    console.info("DocBridge: the open page did not get the content script; it gets it when reloaded:", error);
  });
}
