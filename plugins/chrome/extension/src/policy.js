// What the administrator set, read from managed storage. Chromium checks
// values against managed_schema.json before the extension sees them;
// Firefox has no schema for managed storage
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/storage/managed),
// so every value is checked here, and one that is wrong is reported and
// left out, never guessed at.
import { parseSite, uniqueSites } from "./sites.js";

// { sites, allowUserSites, showContextMenu, managed: [names set], problems: [text] }
export function readPolicy(raw) {
  const policy = { sites: [], allowUserSites: true, showContextMenu: true, managed: [], problems: [] };
  if (raw === undefined || raw === null) return policy;
  if (typeof raw !== "object" || Array.isArray(raw)) {
    policy.problems.push("the managed settings are not an object");
    return policy;
  }
  if (raw.sites !== undefined) {
    policy.managed.push("sites");
    if (!Array.isArray(raw.sites)) {
      policy.problems.push("sites: not a list");
    } else {
      const sites = [];
      for (const entry of raw.sites) {
        const site = parseSite(entry);
        if (site) sites.push(site);
        else policy.problems.push(`sites: not a site: ${JSON.stringify(entry)}`);
      }
      policy.sites = uniqueSites(sites);
    }
  }
  for (const name of ["allowUserSites", "showContextMenu"]) {
    if (raw[name] === undefined) continue;
    policy.managed.push(name);
    if (typeof raw[name] === "boolean") policy[name] = raw[name];
    else policy.problems.push(`${name}: not true or false: ${JSON.stringify(raw[name])}`);
  }
  return policy;
}
