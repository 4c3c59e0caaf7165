// The options page: the sites, the file servers the user agreed to, what
// the administrator set (read-only), the administrator's help contact, a
// check of the desktop helper and the diagnosis command to copy. Every
// change goes to the background (site-store.js), is awaited, and one that
// was not kept is told on the page.
import { api } from "../../shared/api.js";
import { doctorCommand } from "../../rules/feedback.js";
import { helpOf } from "../../rules/help.js";
import { checkHelper, getMessage, localize, problemSentence, showHelp, showProblem, showResult } from "../common.js";
import { problemText } from "../../rules/policy.js";
import { fromExtensionPage, messages } from "../../rules/sender.js";
import { serverLabel } from "../../rules/servers.js";
import {
  askToChangeUserSite, askToForgetServer, askToSetPathChips, readUserPathChips, readUserServers, readUserSites,
} from "../../stores/choices.js";
import { sitePattern, siteText, userSitesFrom } from "../../rules/sites.js";
import { hasAccess, readManagedPolicy } from "../../stores/managed.js";

localize(document);
const saveError = document.getElementById("save-error");

// Runs a change the user asked for; one that failed is told at the top of
// the page (role="alert"). Gives whether it was kept.
async function kept(change) {
  showProblem(saveError, null);
  try {
    await change();
    return true;
  } catch (error) {
    showProblem(saveError, problemSentence(error.code, "optionsSaveFailed"));
    return false;
  }
}

const doctor = doctorCommand(api.runtime.id);
document.getElementById("doctor").textContent = doctor;
document.getElementById("copy").addEventListener("click", async (event) => {
  await navigator.clipboard.writeText(doctor);
  event.target.textContent = getMessage("optionsCopied");
});
document.getElementById("check").addEventListener("click", async () => {
  const helper = document.getElementById("helper");
  showResult(helper, { tone: "pending", outcome: "checking", title: getMessage("helperChecking"), detail: "" });
  showResult(helper, await checkHelper());
});

function item(text) {
  const li = document.createElement("li");
  li.textContent = text;
  return li;
}

// A list, or the note that stands for it when it is empty: never a
// bulleted "None".
function fill(list, items) {
  list.replaceChildren(...items);
  list.hidden = !items.length;
  document.getElementById(`${list.id}-none`).hidden = items.length > 0;
}

// A Remove button for the entry `name` of a list.
function removeButton(name, remove) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = getMessage("optionsRemove");
  button.setAttribute("aria-label", `${getMessage("optionsRemove")} ${name}`);
  button.addEventListener("click", async () => {
    button.disabled = true;
    if (!(await kept(remove))) button.disabled = false;
  });
  return button;
}

async function siteItem(site, removable) {
  const li = item(siteText(site));
  if (site.scheme !== "*" && !site.host.startsWith("*.") && !(await hasAccess(site))) {
    const note = document.createElement("span");
    note.className = "note";
    note.textContent = getMessage("optionsNoAccess");
    li.append(" ", note);
  }
  if (removable) {
    li.append(" ", removeButton(siteText(site), async () => {
      await askToChangeUserSite(site, false);
      // A build that holds access to every site cannot give it back: fine.
      await api.permissions.remove({ origins: [sitePattern(site)] }).catch(() => false);
    }));
  }
  return li;
}

// A server by the name the user read when agreeing; the exact name is kept
// on the item for tests.
function serverItem(server) {
  const label = serverLabel(server);
  const li = item(label);
  li.dataset.server = server;
  li.append(" ", removeButton(label, async () => {
    await askToForgetServer(server);
    document.getElementById("servers-note").textContent = getMessage("optionsServerRemoved", [label]);
  }));
  return li;
}

// The form that adds a site: what the user typed, as the site of a page
// (https:// when no scheme is given), then the same steps as the popup's
// switch. permissions.request comes first, before anything is awaited
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/permissions/request).
const addForm = document.getElementById("add-site");
const addInput = document.getElementById("add-site-input");
const addNote = document.getElementById("add-site-note");
addForm.addEventListener("submit", (event) => {
  event.preventDefault();
  const typed = addInput.value.trim();
  const [site] = userSitesFrom([/^[a-z]+:\/\//i.test(typed) ? typed : `https://${typed}`]);
  if (!typed || !site) {
    addNote.textContent = getMessage("optionsAddInvalid");
    addInput.setAttribute("aria-invalid", "true");
    return;
  }
  addInput.removeAttribute("aria-invalid");
  const granted = api.permissions.request({ origins: [sitePattern(site)] });
  const saved = askToChangeUserSite(site, true);
  addNote.textContent = "";
  kept(async () => {
    const [, ok] = await Promise.all([saved, granted]);
    if (ok) {
      addInput.value = "";
      addNote.textContent = getMessage("optionsAdded", [siteText(site)]);
    } else {
      await askToChangeUserSite(site, false);
      addNote.textContent = getMessage("optionsAddDenied");
    }
  });
});

// The user's switch for the Open chip; the administrator's off wins, and
// the box shows it off and cannot be changed.
const pathChips = document.getElementById("path-chips");
pathChips.addEventListener("change", async () => {
  const on = pathChips.checked;
  if (!(await kept(() => askToSetPathChips(on)))) pathChips.checked = !on;
});

// One line per switch the administrator set, with the value that applies:
// a value that could not be used is said so, never shown as if it were set.
function adminSettings(policy) {
  const yesNo = (value) => getMessage(value ? "optionsYes" : "optionsNo");
  const lines = [["allowUserSites", "optionsAdminUserSites"], ["showContextMenu", "optionsAdminMenu"],
    ["allowUserServers", "optionsAdminUserServers"], ["pathChips", "optionsAdminPathChips"]]
    .filter(([name]) => policy.managed.includes(name))
    .map(([name, key]) => {
      const li = item(getMessage(key, [yesNo(policy[name])]));
      if (policy.problems.some((problem) => problem.setting === name || problem.kind === "not-object")) {
        const note = document.createElement("span");
        note.className = "note";
        note.textContent = getMessage("optionsAdminNotUsable");
        li.append(" ", note);
      }
      return li;
    });
  // The sites as they apply: the ones that could be used, or none.
  if (policy.managed.includes("sites")) {
    lines.unshift(item(policy.sites.length ? getMessage("optionsAdminSitesLine", [policy.sites.map(siteText).join(", ")])
      : getMessage("optionsAdminNoSitesLine")));
  }
  return lines.length ? lines : [item(getMessage("optionsAdminNothing"))];
}

async function render() {
  const [policy, userSites, userServers, userChips] = await Promise.all(
    [readManagedPolicy(), readUserSites(), readUserServers(), readUserPathChips()]);

  document.getElementById("user-sites-off").hidden = policy.allowUserSites;
  addForm.hidden = !policy.allowUserSites;
  fill(document.getElementById("user-sites"), await Promise.all(userSites.map((site) => siteItem(site, true))));
  fill(document.getElementById("admin-sites"), await Promise.all(policy.sites.map((site) => siteItem(site, false))));

  document.getElementById("user-servers-off").hidden = policy.allowUserServers;
  fill(document.getElementById("user-servers"), userServers.map(serverItem));

  pathChips.checked = policy.pathChips && userChips;
  pathChips.disabled = !policy.pathChips;
  document.getElementById("path-chips-off").hidden = policy.pathChips;

  document.getElementById("admin-settings").replaceChildren(...adminSettings(policy));
  document.getElementById("admin-problems").hidden = !policy.problems.length;
  document.getElementById("admin-problem-list").replaceChildren(...policy.problems.map((problem) => item(
    problemText({ ...problem, setting: problem.setting && settingName(problem.setting) }, getMessage))));

  showHelp(document.getElementById("help"), helpOf(policy),
    { contactKey: "optionsHelpContact", failedKey: "optionsHelpFailed", problem: document.getElementById("help-error") });
}

// A managed setting by what it does, in the user's language, with the name
// IT wrote in the policy: "Sites your administrator enabled (sites)". A
// setting this page has no words for keeps its name alone.
const settingKeys = {
  sites: "optionsAdminSites",
  allowUserSites: "optionsSettingUserSites",
  showContextMenu: "optionsSettingMenu",
  allowUserServers: "optionsSettingUserServers",
  pathChips: "optionsSettingPathChips",
  helpUrl: "optionsSettingHelpUrl",
  supportContact: "optionsSettingSupportContact",
};
function settingName(setting) {
  const key = Object.prototype.hasOwnProperty.call(settingKeys, setting) ? settingKeys[setting] : null;
  return key ? getMessage("optionsSettingName", [getMessage(key), setting]) : setting;
}

api.storage.onChanged.addListener((changes, area) => {
  if (area === "managed") render();
});
api.runtime.onMessage.addListener((message, sender) => {
  if ((message?.type === messages.userSitesChanged.type || message?.type === messages.userServersChanged.type)
      && fromExtensionPage(sender, api.runtime.id, api.runtime.getURL(""))) render();
  return false;
});
api.permissions.onAdded.addListener(render);
api.permissions.onRemoved.addListener(render);
render();
