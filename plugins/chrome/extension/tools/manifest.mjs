// The manifest.json of each build: one source tree, and what differs between
// the browsers, the development build, the managed build and a test build
// is this data alone.
//
// Each key, as documented:
// - manifest_version, name, version, description, default_locale, icons:
//   https://developer.chrome.com/docs/extensions/reference/manifest
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json
//   ("__MSG_name__" texts: https://developer.chrome.com/docs/extensions/reference/api/i18n)
// - background.service_worker with "type": "module" (Chromium):
//   https://developer.chrome.com/docs/extensions/reference/manifest/background
//   background.scripts with "type": "module" (Firefox has no service-worker
//   background; web-ext lint refuses one without "scripts"):
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/background
// - action (toolbar button and popup):
//   https://developer.chrome.com/docs/extensions/reference/api/action
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/action
// - options_ui:
//   https://developer.chrome.com/docs/extensions/develop/ui/options-page
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/options_ui
// - permissions "nativeMessaging", "storage", "contextMenus", "scripting"
//   (the last for scripting.registerContentScripts: content scripts only on
//   the sites that are enabled, none declared in the manifest):
//   https://developer.chrome.com/docs/extensions/reference/permissions-list
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/permissions
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/scripting/registerContentScripts
// - permission "activeTab": the popup learns the current page's URL (to show
//   that site's switch) only when the user opened it there, without access
//   to every tab's address (the "tabs" permission), and that page gets the
//   content script at once when the user switches its site on
//   (scripting.executeScript with "scripting"; tabs.get and tabs.create,
//   for the administrator's help page, need no permission of their own:
//   "tabs" only shows a tab's url, title and icon,
//   https://developer.chrome.com/docs/extensions/reference/api/tabs):
//   https://developer.chrome.com/docs/extensions/develop/concepts/activeTab
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/activeTab_permission
//   https://developer.chrome.com/docs/extensions/reference/api/scripting#method-executeScript
// - optional_host_permissions (asked for one site at a time) and
//   host_permissions (the managed build; a test build's one site):
//   https://developer.chrome.com/docs/extensions/develop/concepts/declare-permissions
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/optional_host_permissions
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/host_permissions
//   Match patterns carry no port: Firefox does not accept one, and without
//   one Chromium matches every port:
//   https://developer.chrome.com/docs/extensions/develop/concepts/match-patterns
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Match_patterns
// - storage.managed_schema (Chromium validates policy against it; Firefox
//   has no schema and the code validates):
//   https://developer.chrome.com/docs/extensions/reference/manifest/storage
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/storage
// - key (development build only: fixes the id of an unpacked extension):
//   https://developer.chrome.com/docs/extensions/reference/manifest/key
// - browser_specific_settings.gecko: id (needed for native messaging and
//   signing), strict_min_version, data_collection_permissions (which needs
//   Firefox 140, and 142 on Android: gecko_android):
//   https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/manifest.json/browser_specific_settings

export const targets = ["chromium", "firefox"];
export const variants = ["store", "managed"];

// The add-on id in every Firefox build (--firefox-id for the installer).
export const firefoxId = "docbridge@zelvora.example";

const everySite = ["http://*/*", "https://*/*"];

// "http://127.0.0.1:8000" -> "http://127.0.0.1/*"; null for anything that is
// not an http(s) origin.
export function originPattern(origin) {
  const match = /^(https?):\/\/([^/:?#]+|\[[0-9a-fA-F:.]+\])(?::\d+)?\/?$/.exec(origin);
  return match ? `${match[1]}://${match[2].toLowerCase()}/*` : null;
}

function checkVersion(version) {
  // Chromium: one to four dot-separated integers, none above 65535 and no
  // leading zeros (https://developer.chrome.com/docs/extensions/reference/manifest/version).
  const parts = version.split(".");
  const ok = parts.length >= 1 && parts.length <= 4 &&
    parts.every((part) => /^(0|[1-9]\d{0,4})$/.test(part) && Number(part) <= 65535);
  if (!ok) throw new Error(`not a version: ${version}`);
}

// { target, version, variant = "store", dev = false, testSites = [], devKey }
export function manifestFor(options) {
  const { target, version, variant = "store", dev = false, testSites = [], devKey } = options;
  if (!targets.includes(target)) throw new Error(`unknown target: ${target}`);
  if (!variants.includes(variant)) throw new Error(`unknown variant: ${variant}`);
  checkVersion(version);
  const testPatterns = testSites.map((site) => {
    const pattern = originPattern(site);
    if (!pattern) throw new Error(`not an http(s) origin: ${site}`);
    return pattern;
  });

  const manifest = {
    manifest_version: 3,
    name: "__MSG_extensionName__",
    short_name: "DocBridge",
    description: "__MSG_extensionDescription__",
    version,
    default_locale: "en",
    icons: { 16: "icons/icon-16.png", 32: "icons/icon-32.png", 48: "icons/icon-48.png", 128: "icons/icon-128.png" },
    action: {
      default_title: "__MSG_actionTitle__",
      default_popup: "pages/popup/popup.html",
      default_icon: { 16: "icons/icon-16.png", 32: "icons/icon-32.png" },
    },
    options_ui: { page: "pages/options/options.html", open_in_tab: true },
    permissions: ["nativeMessaging", "storage", "contextMenus", "scripting", "activeTab"],
    storage: { managed_schema: "managed_schema.json" },
  };

  if (variant === "managed") {
    // Force-installed by an administrator: host access needs no prompt, and
    // the code still acts only on the sites that are listed.
    manifest.host_permissions = [...everySite];
  } else {
    manifest.optional_host_permissions = [...everySite];
    if (testPatterns.length) manifest.host_permissions = testPatterns;
  }

  if (target === "chromium") {
    manifest.background = { service_worker: "background/main.js", type: "module" };
    if (dev) {
      if (!devKey) throw new Error("the development build needs the public key");
      manifest.key = devKey;
    }
  } else {
    manifest.background = { scripts: ["background/main.js"], type: "module" };
    manifest.browser_specific_settings = {
      gecko: {
        id: firefoxId,
        strict_min_version: "140.0",
        data_collection_permissions: { required: ["none"] },
      },
      // Firefox for Android has no desktop Office to open; its minimum is
      // only stated because data_collection_permissions needs 142 there.
      gecko_android: { strict_min_version: "142.0" },
    };
  }
  return manifest;
}

// The "key" value from a PEM public key: its base64 body on one line.
export function keyFromPem(pem) {
  return pem.replace(/-----[^-]+-----/g, "").replace(/\s+/g, "");
}

// Chromium's id for a key: the first 128 bits of the SHA-256 of the key's
// DER bytes, each hex digit 0-f written as a letter a-p.
export async function chromiumIdFromKey(key) {
  const { createHash } = await import("node:crypto");
  const hex = createHash("sha256").update(Buffer.from(key, "base64")).digest("hex").slice(0, 32);
  return [...hex].map((digit) => String.fromCharCode(97 + parseInt(digit, 16))).join("");
}
