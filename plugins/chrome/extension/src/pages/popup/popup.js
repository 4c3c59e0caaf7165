// The toolbar popup: the switch for the current site, whether the desktop
// helper answers, the administrator's help contact, and the last few
// documents, which open again from here.
import { api } from "../../shared/api.js";
import { helpOf } from "../../rules/help.js";
import { checkHelper, getMessage, localize, problemSentence, showHelp, showProblem, showResult } from "../common.js";
import { recentStatus, recentSummary } from "../../rules/recent.js";
import { messages } from "../../rules/sender.js";
import { askToChangeUserSite, backgroundCode, readUserSites } from "../../stores/choices.js";
import { sitePattern, siteText, switchFor } from "../../rules/sites.js";
import { hasAccess, readManagedPolicy } from "../../stores/managed.js";
import { readRecent } from "../../stores/session.js";

localize(document);
checkHelper().then((result) => showResult(document.getElementById("helper"), result));
document.getElementById("settings").addEventListener("click", () => {
  api.runtime.openOptionsPage();
  window.close();
});

const row = document.getElementById("site-row");
const toggle = document.getElementById("site-switch");
const note = document.getElementById("site-note");
const siteError = document.getElementById("site-error");

// Kept so that the click handlers need not wait for anything.
let state = null;

function showNote(key, withAllow = false) {
  note.textContent = key ? getMessage(key) + " " : "";
  if (withAllow) {
    const allow = document.createElement("button");
    allow.type = "button";
    allow.className = "primary";
    allow.textContent = getMessage("popupAllow");
    allow.addEventListener("click", allowSite);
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

// The site on: permissions.request must be the first thing the click
// handler does: both browsers want the user's gesture, and Firefox refuses
// a request made after anything was awaited
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/permissions/request).
// Firefox may close the popup while it asks, so the user's choice goes to
// the background at once, with this tab: the background registers the site
// and puts the content script into this page once access is granted, so
// the links already shown work without a reload. Refused, the site goes
// off again. A write that failed is told, and the switch shows what is kept.
function switchOn(site) {
  const granted = api.permissions.request({ origins: [sitePattern(site)] });
  const saved = askToChangeUserSite(site, true, state.tabId);
  state.switch = { ...state.switch, on: true };
  return settle(async () => {
    [, state.access] = await Promise.all([saved, granted]);
    if (state.access) return "popupSiteOnNow";
    state.switch = { ...state.switch, on: false };
    await askToChangeUserSite(site, false);
    return "popupSiteDenied";
  }, false);
}

// The Allow button, where the site is on but access was never granted.
function allowSite() {
  return switchOn(state.switch.site);
}

// The site off: clicks on it stop at once, in this tab too (the background
// reads the sites for each click). Access the extension no longer uses goes
// back; a build that holds it for every site (the managed build) cannot
// give it back, which is fine.
function switchOff(site) {
  state.switch = { ...state.switch, on: false };
  return settle(async () => {
    await askToChangeUserSite(site, false);
    // A build that holds access to every site cannot give it back: fine.
    await api.permissions.remove({ origins: [sitePattern(site)] }).catch(() => false);
    return null;
  }, true);
}

// Runs a change of the switch; on failure the switch goes back to `before`
// and the user reads that nothing was changed.
async function settle(change, before) {
  showProblem(siteError, null);
  toggle.disabled = true;
  let noteKey = null;
  try {
    noteKey = await change();
  } catch (error) {
    state.switch = { ...state.switch, on: before };
    showProblem(siteError, problemSentence(error.code, "popupSaveFailed"));
  }
  render();
  if (noteKey) showNote(noteKey);
}

toggle.addEventListener("change", () => {
  if (toggle.checked) switchOn(state.switch.site);
  else switchOff(state.switch.site);
});

async function load() {
  const [tab] = await api.tabs.query({ active: true, currentWindow: true });
  const [policy, userSites] = await Promise.all([readManagedPolicy(), readUserSites()]);
  const current = switchFor(tab?.url ?? "", policy, userSites);
  const access = current.available ? await hasAccess(current.site) : false;
  state = { switch: current, access, tabId: tab?.id };
  render();
  showHelp(document.getElementById("help"), helpOf(policy),
    { contactKey: "popupHelpContact", failedKey: "popupHelpFailed", problem: document.getElementById("recent-status") });
}

// --- Recent documents -----------------------------------------------------

const svg = "http://www.w3.org/2000/svg";
// One small drawing per status (recent.js recentStatus); the text beside it
// says the same in words for screen readers.
const icons = {
  started: "M8 1a7 7 0 1 0 0 14A7 7 0 0 0 8 1zm-1.2 10.2L3.6 8l1.1-1.1 2.1 2.1 4.5-4.5L12.4 5.6z",
  refused: "M8 1a7 7 0 1 0 0 14A7 7 0 0 0 8 1zM3 8a5 5 0 0 1 8-4L4 11a5 5 0 0 1-1-3zm5 5a5 5 0 0 1-3-1l7-7a5 5 0 0 1-4 8z",
  failed: "M8 1 0.5 14.5h15zm-.8 4.5h1.6v4.5H7.2zm0 5.6h1.6v1.6H7.2z",
};

function icon(status) {
  const drawing = document.createElementNS(svg, "svg");
  drawing.setAttribute("viewBox", "0 0 16 16");
  drawing.setAttribute("aria-hidden", "true");
  drawing.classList.add("icon");
  const path = document.createElementNS(svg, "path");
  path.setAttribute("d", icons[status]);
  path.setAttribute("fill", "currentColor");
  path.setAttribute("fill-rule", "evenodd");
  drawing.append(path);
  return drawing;
}

const statusKeys = { started: "popupRecentStarted", refused: "popupRecentRefused", failed: "popupRecentFailed" };

// An entry: a button that opens the document again where the entry knows
// its link, else the same lines without one.
function recentItem(entry, time) {
  const status = recentStatus(entry.outcome);
  const item = document.createElement("li");
  const body = document.createElement(typeof entry.href === "string" ? "button" : "div");
  body.className = "entry";
  body.dataset.status = status;
  if (body.tagName === "BUTTON") {
    body.type = "button";
    body.addEventListener("click", () => openAgain(entry, body));
  }
  const file = document.createElement("span");
  file.className = "file";
  file.textContent = entry.fileName;
  const what = document.createElement("span");
  what.className = "what";
  const said = document.createElement("span");
  said.className = "status visually-hidden";
  said.textContent = `${getMessage(statusKeys[status])}: `;
  what.append(said, `${time.format(entry.time)} · ${recentSummary(entry)}`);
  const text = document.createElement("span");
  text.className = "text";
  text.append(file, what);
  body.append(icon(status), text);
  item.append(body);
  return item;
}

const recentStatusLine = document.getElementById("recent-status");

// Through the background, as a click on the page: the helper's plan and the
// question about the server apply; the popup is no frame of a page, so the
// page's sites are not asked (sender.js).
async function openAgain(entry, button) {
  button.setAttribute("aria-busy", "true");
  button.disabled = true;
  showProblem(recentStatusLine, getMessage("popupOpeningAgain", [entry.fileName]));
  try {
    const feedback = await api.runtime.sendMessage({ type: messages.openLink.type, href: entry.href, show: entry.show === true })
      .catch(() => undefined);
    if (!feedback || feedback.failed || feedback.refused) {
      const code = feedback?.refused ? "not-opened" : backgroundCode(feedback);
      throw Object.assign(new Error(`not opened: ${code}`), { code });
    }
    await showRecent();
    showProblem(recentStatusLine, `${feedback.title} · ${feedback.detail}`);
  } catch (error) {
    button.disabled = false;
    button.removeAttribute("aria-busy");
    showProblem(recentStatusLine, error.code === "no-answer" ? problemSentence(error.code)
      : getMessage("popupOpenAgainFailed", [entry.fileName]));
  }
}

async function showRecent() {
  const list = document.getElementById("recent");
  const recent = await readRecent();
  document.getElementById("recent-none").hidden = recent.length > 0;
  document.getElementById("recent-hint").hidden = !recent.some((entry) => typeof entry.href === "string");
  list.hidden = !recent.length;
  // Times in the language of the texts around them.
  const time = new Intl.DateTimeFormat(document.documentElement.lang || undefined, { timeStyle: "short" });
  list.replaceChildren(...recent.map((entry) => recentItem(entry, time)));
}

load();
showRecent();
