// What the administrator set, read from managed storage. Chromium checks
// values against managed_schema.json before the extension sees them;
// Firefox has no schema for managed storage
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/storage/managed),
// so every value is checked here, and one that is wrong is reported and
// never guessed at: a site is left out, a switch takes its restrictive value.
import { isPublicSuffix, parseSite, uniqueSites } from "./sites.js";

// Each switch and the value it takes when the administrator set something
// that is not true or false.
const restrictive = { allowUserSites: false, showContextMenu: false, allowUserServers: false };

// true and false, and the 1 and 0 of a REG_DWORD, which Firefox passes on
// from the registry as numbers; undefined for anything else.
function switchValue(value) {
  if (value === true || value === 1) return true;
  if (value === false || value === 0) return false;
  return undefined;
}

// { sites, allowUserSites, showContextMenu, allowUserServers, managed: [names set], problems: [text] }
//   allowUserServers: whether users may agree themselves to open documents
//   from a file server that is not the intranet; false: only the
//   administrator allows such servers (the helper's AllowedFileHosts, or
//   Windows' zones).
export function readPolicy(raw) {
  const policy = { sites: [], allowUserSites: true, showContextMenu: true, allowUserServers: true, managed: [], problems: [] };
  if (raw === undefined || raw === null) return policy;
  if (typeof raw !== "object" || Array.isArray(raw)) {
    policy.problems.push("the managed settings are not an object: every switch is off");
    return { ...policy, ...restrictive, managed: Object.keys(restrictive) };
  }
  if (raw.sites !== undefined) {
    policy.managed.push("sites");
    if (!Array.isArray(raw.sites)) {
      policy.problems.push("sites: not a list");
    } else {
      const sites = [];
      for (const entry of raw.sites) {
        const site = parseSite(entry);
        if (!site) policy.problems.push(`sites: not a site: ${JSON.stringify(entry)}`);
        else if (isPublicSuffix(site)) {
          policy.problems.push(`sites: ${JSON.stringify(entry)} is a public suffix, shared by sites of many owners: left out`);
        } else sites.push(site);
      }
      policy.sites = uniqueSites(sites);
    }
  }
  for (const [name, fallback] of Object.entries(restrictive)) {
    if (raw[name] === undefined) continue;
    policy.managed.push(name);
    const value = switchValue(raw[name]);
    policy[name] = value ?? fallback;
    if (value === undefined) policy.problems.push(`${name}: not true or false: ${JSON.stringify(raw[name])}, taken as ${fallback}`);
  }
  return policy;
}
