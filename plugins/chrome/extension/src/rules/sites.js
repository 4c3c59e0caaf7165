// Sites: the web origins on which a click on an Office link is taken over.
// A site is a scheme and a host ("https://intranet.example"); it covers
// every port, as a match pattern without a port does (Firefox's match
// patterns cannot name a port:
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Match_patterns).
// An administrator may also list "*.intranet.example" (the domain and every
// subdomain) and leave out the scheme (http and https).
import { parse } from "../vendor/tldts.js";

const hostPattern = /^(?:\*\.)?(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)*$/;
const ipv6Pattern = /^\[[0-9a-f:.]+\]$/;

// A site from what a user or an administrator wrote, or null:
// "https://Intranet.example:8443/" -> { scheme: "https", host: "intranet.example" }.
export function parseSite(text) {
  if (typeof text !== "string") return null;
  const match = /^(?:(https?|\*):\/\/)?([^/:?#]+|\[[^\]]*\])(?::\d{1,5})?\/?$/i.exec(text.trim());
  if (!match) return null;
  const scheme = (match[1] ?? "*").toLowerCase();
  const host = match[2].toLowerCase();
  if (!hostPattern.test(host) && !ipv6Pattern.test(host)) return null;
  return { scheme, host };
}

// The written form of a site, as kept in storage and shown.
export function siteText(site) {
  return site.scheme === "*" ? site.host : `${site.scheme}://${site.host}`;
}

// The match pattern of a site, for host permissions and content scripts.
export function sitePattern(site) {
  return `${site.scheme}://${site.host}/*`;
}

// The site of a page's URL; null for anything that is not http(s).
export function siteOfUrl(url) {
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    // Not a URL: on no site.
    return null;
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return null;
  return { scheme: parsed.protocol.slice(0, -1), host: parsed.hostname };
}

// Whether a name is a public suffix that the Public Suffix List names
// (https://publicsuffix.org/list/), its private section ("github.io") included.
function listedSuffix(name) {
  const { publicSuffix, isIcann, isPrivate } = parse(name, { allowPrivateDomains: true });
  return publicSuffix === name && Boolean(isIcann || isPrivate);
}

// Whether a site is a public suffix, whose pages belong to many owners:
// "*.com", "*.co.uk", "*.github.io", and "https://github.io" or
// "http://co.uk" as an address of their own. A name without a dot
// ("http://wiki") is an intranet host found through the DNS search list,
// also where a top-level domain has that name; "*.wiki" is the domain.
export function isPublicSuffix(site) {
  const wildcard = site.host.startsWith("*.");
  const domain = wildcard ? site.host.slice(2) : site.host;
  return (wildcard || domain.includes(".")) && listedSuffix(domain);
}

// Whether a listed site covers a page's site.
export function siteCovers(listed, site) {
  if (listed.scheme !== "*" && listed.scheme !== site.scheme) return false;
  if (listed.host.startsWith("*.")) {
    const domain = listed.host.slice(2);
    return site.host === domain || site.host.endsWith("." + domain);
  }
  return listed.host === site.host;
}

// The user's own list, as kept in the site store (site-store.js): valid
// entries only, each once, in order.
export function userSitesFrom(stored) {
  if (!Array.isArray(stored)) return [];
  // A user enables the site of a page: always one scheme, one host, and
  // never a public suffix.
  const own = stored.map(parseSite)
    .filter((site) => site && site.scheme !== "*" && !site.host.startsWith("*.") && !isPublicSuffix(site));
  return uniqueSites(own);
}

// Each site once (by its written form), in the order first given.
export function uniqueSites(sites) {
  const seen = new Set();
  return sites.filter((site) => {
    const text = siteText(site);
    if (seen.has(text)) return false;
    seen.add(text);
    return true;
  });
}

// The sites the extension acts on: the administrator's and, unless the
// administrator forbids it, the user's.
export function enabledSites(policy, userSites) {
  const sites = [...policy.sites];
  if (policy.allowUserSites) {
    for (const site of userSites) {
      if (!sites.some((listed) => siteCovers(listed, site))) sites.push(site);
    }
  }
  return sites;
}

// What the popup's switch for the current page shows.
//   available: false             the page is not a website
//   on, locked, reason           reason: "admin" (listed by the administrator),
//                                "user-sites-off" (the administrator decides alone),
//                                "public-suffix" (a site nobody may enable),
//                                "user" (the user's own choice)
export function switchFor(pageUrl, policy, userSites) {
  const site = siteOfUrl(pageUrl);
  if (!site) return { available: false };
  if (isPublicSuffix(site)) return { available: true, site, on: false, locked: true, reason: "public-suffix" };
  if (policy.sites.some((listed) => siteCovers(listed, site))) {
    return { available: true, site, on: true, locked: true, reason: "admin" };
  }
  if (!policy.allowUserSites) {
    return { available: true, site, on: false, locked: true, reason: "user-sites-off" };
  }
  const on = userSites.some((own) => siteCovers(own, site));
  return { available: true, site, on, locked: false, reason: "user" };
}

// The user's list after the switch was turned on or off for `site`, as
// written to the site store.
export function toggledUserSites(userSites, site, on) {
  const text = siteText(site);
  const others = userSites.map(siteText).filter((entry) => entry !== text);
  return on ? [...others, text] : others;
}
