// The toolbar popup: whether the desktop helper answers, the switch for the
// current site, and the last few results.
import { api } from "../api.js";
import { checkHelper, getMessage, localize, showResult } from "../pages.js";
import { sitePattern, siteText, switchFor } from "../sites.js";
import { askToChangeUserSite, hasAccess, readManagedPolicy, readRecent, readUserSites } from "../state.js";

localize(document);
checkHelper().then((result) => showResult(document.getElementById("helper"), result));
document.getElementById("settings").addEventListener("click", () => {
  api.runtime.openOptionsPage();
  window.close();
});

const row = document.getElementById("site-row");
const toggle = document.getElementById("site-switch");
const note = document.getElementById("site-note");

// Kept so that the click handlers need not wait for anything.
let state = null;

function showNote(key, withAllow = false) {
  note.textContent = key ? getMessage(key) + " " : "";
  if (withAllow) {
    const allow = document.createElement("button");
    allow.type = "button";
    allow.className = "primary";
    allow.textContent = getMessage("popupAllow");
    allow.addEventListener("click", () => requestAccess(state.switch.site));
    note.append(allow);
  }
}

function render() {
  const { switch: current, access } = state;
  if (!current.available) {
    row.hidden = true;
    showNote("popupSiteNotWeb");
    return;
  }
  row.hidden = false;
  document.getElementById("site-label").textContent = getMessage("popupSiteSwitch", [siteText(current.site)]);
  toggle.checked = current.on;
  toggle.disabled = current.locked;
  if (current.on && !access) showNote("popupSiteNeedsAccess", true);
  else if (current.reason === "admin") showNote("popupSiteByAdmin");
  else if (current.reason === "user-sites-off") showNote("popupSiteAdminDecides");
  else if (current.reason === "public-suffix") showNote("popupSitePublicSuffix");
  else showNote(null);
}

// permissions.request must be the first thing the click handler does:
// both browsers want the user's gesture, and Firefox refuses a request made
// after anything was awaited
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/permissions/request).
// Firefox may close the popup while it asks, so the user's choice goes to
// the background at once; it registers the site only once access is granted.
function requestAccess(site) {
  const request = api.permissions.request({ origins: [sitePattern(site)] });
  return request.then((granted) => {
    state.access = granted;
    if (!granted) showNote("popupSiteDenied");
    else {
      render();
      showNote("popupReload");
    }
    return granted;
  });
}

toggle.addEventListener("change", () => {
  const { site } = state.switch;
  if (toggle.checked) {
    const granted = requestAccess(site);
    askToChangeUserSite(site, true);
    state.switch = { ...state.switch, on: true };
    granted.then((ok) => {
      if (ok) return;
      // Refused: the site goes off again.
      toggle.checked = false;
      state.switch = { ...state.switch, on: false };
      askToChangeUserSite(site, false);
    });
  } else {
    askToChangeUserSite(site, false);
    state.switch = { ...state.switch, on: false };
    // Access the extension no longer uses goes back; a build that holds it
    // for every site (the managed build) cannot give it back, which is fine.
    api.permissions.remove({ origins: [sitePattern(site)] }).catch(() => {});
    render();
  }
});

async function load() {
  const [tab] = await api.tabs.query({ active: true, currentWindow: true });
  const [policy, userSites] = await Promise.all([readManagedPolicy(), readUserSites()]);
  const current = switchFor(tab?.url ?? "", policy, userSites);
  const access = current.available ? await hasAccess(current.site) : false;
  state = { switch: current, access };
  render();
}

async function showRecent() {
  const list = document.getElementById("recent");
  const recent = await readRecent();
  document.getElementById("recent-none").hidden = recent.length > 0;
  list.hidden = !recent.length;
  // Times in the language of the texts around them.
  const time = new Intl.DateTimeFormat(document.documentElement.lang || undefined, { timeStyle: "short" });
  for (const entry of recent) {
    const item = document.createElement("li");
    item.dataset.outcome = entry.outcome;
    const file = document.createElement("div");
    file.className = "file";
    file.textContent = entry.fileName;
    const what = document.createElement("div");
    what.textContent = `${time.format(entry.time)} · ${entry.title}`;
    item.append(file, what);
    list.append(item);
  }
}

load();
showRecent();
