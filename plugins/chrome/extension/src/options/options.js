// The options page: the sites, the file servers the user agreed to, what
// the administrator set (read-only), a check of the desktop helper and the
// diagnosis command to copy.
import { api } from "../api.js";
import { doctorCommand } from "../feedback.js";
import { checkHelper, getMessage, localize, showResult } from "../pages.js";
import { fromExtensionPage, userServersChanged, userSitesChanged } from "../sender.js";
import { serverLabel } from "../servers.js";
import { sitePattern, siteText } from "../sites.js";
import {
  askToChangeUserSite, askToForgetServer, hasAccess, readManagedPolicy, readUserServers, readUserSites,
} from "../state.js";

localize(document);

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

// A Remove button for the entry `name` of a list.
function removeButton(name, remove) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = getMessage("optionsRemove");
  button.setAttribute("aria-label", `${getMessage("optionsRemove")} ${name}`);
  button.addEventListener("click", remove);
  return button;
}

async function siteItem(site, removable) {
  const li = item(siteText(site));
  if (site.scheme !== "*" && !site.host.startsWith("*.") && !(await hasAccess(site))) {
    li.append(" ", getMessage("optionsNoAccess"));
  }
  if (removable) {
    li.append(" ", removeButton(siteText(site), () => {
      askToChangeUserSite(site, false);
      api.permissions.remove({ origins: [sitePattern(site)] }).catch(() => {});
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
  li.append(" ", removeButton(label, () => askToForgetServer(server)));
  return li;
}

async function render() {
  const [policy, userSites, userServers] = await Promise.all([readManagedPolicy(), readUserSites(), readUserServers()]);

  const own = document.getElementById("user-sites");
  document.getElementById("user-sites-off").hidden = policy.allowUserSites;
  own.replaceChildren(...(userSites.length
    ? await Promise.all(userSites.map((site) => siteItem(site, true)))
    : [item(getMessage("optionsNone"))]));
  const listed = document.getElementById("admin-sites");
  listed.replaceChildren(...(policy.sites.length
    ? await Promise.all(policy.sites.map((site) => siteItem(site, false)))
    : [item(getMessage("optionsNone"))]));

  document.getElementById("user-servers-off").hidden = policy.allowUserServers;
  document.getElementById("user-servers").replaceChildren(...(userServers.length
    ? userServers.map(serverItem) : [item(getMessage("optionsNone"))]));

  const yesNo = (value) => getMessage(value ? "optionsYes" : "optionsNo");
  const settings = [];
  if (policy.managed.includes("allowUserSites")) settings.push(item(getMessage("optionsAdminUserSites", [yesNo(policy.allowUserSites)])));
  if (policy.managed.includes("showContextMenu")) settings.push(item(getMessage("optionsAdminMenu", [yesNo(policy.showContextMenu)])));
  if (policy.managed.includes("allowUserServers")) {
    settings.push(item(getMessage("optionsAdminUserServers", [yesNo(policy.allowUserServers)])));
  }
  if (!policy.managed.length) settings.push(item(getMessage("optionsAdminNothing")));
  document.getElementById("admin-settings").replaceChildren(...settings);
  document.getElementById("admin-problems").hidden = !policy.problems.length;
  document.getElementById("admin-problem-list").replaceChildren(...policy.problems.map(item));
}

api.storage.onChanged.addListener((changes, area) => {
  if (area === "managed") render();
});
api.runtime.onMessage.addListener((message, sender) => {
  if ((message?.type === userSitesChanged || message?.type === userServersChanged)
      && fromExtensionPage(sender, api.runtime.id, api.runtime.getURL(""))) render();
  return false;
});
api.permissions.onAdded.addListener(render);
api.permissions.onRemoved.addListener(render);
render();
