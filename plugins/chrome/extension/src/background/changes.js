// The user's choices change here alone, at the request of the extension's
// pages (the question window gives an agreement to a server, the options
// page takes it back), one change at a time; then what depends on them
// follows and the extension's open pages are told.
import { api } from "../shared/api.js";
import { helpOf } from "../rules/help.js";
import { messages } from "../rules/sender.js";
import { userSitesFrom } from "../rules/sites.js";
import { changeUserServer, changeUserSite, writeUserPathChips } from "../stores/choices.js";
import { readManagedPolicy } from "../stores/managed.js";
import { injectOnceAllowed, sync } from "./registration.js";
import { serial } from "./serial.js";

const changing = serial();

// Tells the extension's open pages that a list changed.
function tellPages(row) {
  api.runtime.sendMessage({ type: row.type }).catch(() => {
    // No page of the extension is open to hear it.
  });
}

// The user's switch for the Open chip, from the options page: written, then
// the content script follows. The answer is true once both are done.
export function setPathChips(message) {
  if (typeof message.on !== "boolean") return undefined;
  return changing(() => writeUserPathChips(message.on)).then(sync).then(() => true);
}

// A site of the user's list on or off, from the popup or the options page;
// then the content script follows, and the tab the popup was opened on gets
// it (once the site has host access).
export function setUserSite(message) {
  if (typeof message.site !== "string" || typeof message.on !== "boolean") return undefined;
  const [site] = userSitesFrom([message.site]);
  if (!site) return Promise.resolve(false);
  const { on, tabId } = message;
  return changing(() => changeUserSite(site, on)).then(async () => {
    await sync();
    // Answered once the open page has the content script (when the site
    // has access already), so that a click right after the switch is taken.
    if (on && Number.isInteger(tabId)) {
      await injectOnceAllowed(tabId, site).catch((error) => {
        // The switch is saved; the page gets the content script when reloaded.
        console.info("DocBridge: the open page did not get the content script:", error);
      });
    }
    tellPages(messages.userSitesChanged);
    return true;
  });
}

export function changeServer(server, on) {
  return changing(() => changeUserServer(server, on)).then(() => {
    tellPages(messages.userServersChanged);
    return true;
  });
}

// The options page takes back an agreement to a server.
export function forgetServer(message) {
  if (typeof message.server !== "string") return undefined;
  return changeServer(message.server, false);
}

// The administrator's help address, opened in a tab at the request of the
// popup or the options page: the address is read here, from the policy, and
// only an https: or mailto: one is opened (rules/help.js); the page sends none.
export async function openHelp() {
  const { url } = helpOf(await readManagedPolicy());
  if (!url) return false;
  await api.tabs.create({ url });
  return true;
}
