// What the administrator set, read from managed storage. Chromium checks
// values against managed_schema.json before the extension sees them;
// Firefox has no schema for managed storage
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/storage/managed),
// so every value is checked here, and one that is wrong is reported and
// never guessed at: a site is left out, a switch takes its restrictive value.
import { isPublicSuffix, parseSite, uniqueSites } from "./sites.js";

// Each switch and the value it takes when the administrator set something
// that is not true or false.
// pathChips: the Open chip beside a path written in a page's text, and the
// menu's "Open this path" for a selected one.
const restrictive = { allowUserSites: false, showContextMenu: false, allowUserServers: false, pathChips: false };

// true and false, and the 1 and 0 of a REG_DWORD, which Firefox passes on
// from the registry as numbers; undefined for anything else.
function switchValue(value) {
  if (value === true || value === 1) return true;
  if (value === false || value === 0) return false;
  return undefined;
}

// Where users get help when the fix is the IT department's: an https: or
// mailto: address the extension opens in a tab of its own (never a link in
// a page), and a contact written as plain text. The longest kept.
const helpUrlLimit = 2048;
const contactLimit = 200;

// An https: or mailto: address as written, or null for anything else.
export function helpUrlValue(value) {
  if (typeof value !== "string" || !value || value.length > helpUrlLimit || value.trim() !== value) return null;
  let url;
  try {
    url = new URL(value);
  } catch {
    // Not a URL: no help address.
    return null;
  }
  if (url.protocol === "https:" && url.hostname && !url.username && !url.password) return url.href;
  if (url.protocol === "mailto:" && url.pathname) return url.href;
  return null;
}

// One line of plain text: no control characters (line breaks included) and
// no bidirectional overrides, which could make it read as something else.
export function contactValue(value) {
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (!text || text.length > contactLimit || /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/.test(text)) return null;
  return text;
}

// The two help settings, each with its reader and the problem's kind.
const helpSettings = { helpUrl: [helpUrlValue, "not-help-url"], supportContact: [contactValue, "not-contact"] };

// { sites, allowUserSites, showContextMenu, allowUserServers, pathChips, helpUrl, supportContact, managed: [names set], problems }
//   allowUserServers: whether users may agree themselves to open documents
//   from a file server that is not the intranet; false: only the
//   administrator allows such servers (the helper's AllowedFileHosts, or
//   Windows' zones).
//   helpUrl, supportContact: where to get help (above), or null.
//   problems: [{ setting, kind, value }], what could not be used, for the
//   options page to tell in the user's language (problemText); kind is
//   "not-object", "not-list", "not-site", "public-suffix", "not-switch",
//   "not-help-url" or "not-contact". A help setting that is not usable is
//   left out (null).
export function readPolicy(raw) {
  const policy = {
    sites: [], allowUserSites: true, showContextMenu: true, allowUserServers: true, pathChips: true,
    helpUrl: null, supportContact: null, managed: [], problems: [],
  };
  if (raw === undefined || raw === null) return policy;
  if (typeof raw !== "object" || Array.isArray(raw)) {
    policy.problems.push({ setting: null, kind: "not-object", value: raw });
    return { ...policy, ...restrictive, managed: Object.keys(restrictive) };
  }
  if (raw.sites !== undefined) {
    policy.managed.push("sites");
    if (!Array.isArray(raw.sites)) {
      policy.problems.push({ setting: "sites", kind: "not-list", value: raw.sites });
    } else {
      const sites = [];
      for (const entry of raw.sites) {
        const site = parseSite(entry);
        if (!site) policy.problems.push({ setting: "sites", kind: "not-site", value: entry });
        else if (isPublicSuffix(site)) {
          policy.problems.push({ setting: "sites", kind: "public-suffix", value: entry });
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
    if (value === undefined) policy.problems.push({ setting: name, kind: "not-switch", value: raw[name] });
  }
  for (const [name, [read, kind]] of Object.entries(helpSettings)) {
    if (raw[name] === undefined) continue;
    policy.managed.push(name);
    policy[name] = read(raw[name]);
    if (policy[name] === null) policy.problems.push({ setting: name, kind, value: raw[name] });
  }
  return policy;
}

// Message keys of the problems' kinds, each with the setting's name and the
// value as written.
const problemKeys = {
  "not-object": "optionsProblemNotObject",
  "not-list": "optionsProblemNotList",
  "not-site": "optionsProblemNotSite",
  "public-suffix": "optionsProblemPublicSuffix",
  "not-switch": "optionsProblemNotSwitch",
  "not-help-url": "optionsProblemNotHelpUrl",
  "not-contact": "optionsProblemNotContact",
};

// A problem in the words of `getMessage` (i18n.getMessage or a test's).
export function problemText({ setting, kind, value }, getMessage) {
  return getMessage(problemKeys[kind], [setting ?? "", JSON.stringify(value) ?? String(value)]);
}
