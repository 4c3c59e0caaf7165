// The content script: its id and its files, in the order they run
// (shared/browser_api.js, first, says which global each defines). The background
// registers them for the enabled sites and puts them into a page whose site
// the user just switched on; tests load the same list.

// dev-ids.json names it for the end-to-end tests.
export const contentScriptId = "docbridge-links";

// chips: whether the Open chip beside paths written as text is on.
export function contentScriptFiles(chips) {
  return ["shared/browser_api.js", "shared/messages.js", "shared/office_extensions.js", "shared/link.js", "shared/text_path.js",
    "shared/notice_titles.js", "content/notice.js", ...(chips ? ["content/chip.js"] : []), "content/content.js"];
}

// The frames of a tab that get the files when the user switches its site
// on: frames: what scripting.executeScript gave for a function that each
// frame answered with { url: its address, loaded: whether content.js ran
// there } (null where it could not run); enabled(url): whether an address
// is on an enabled site. The frames the registration would have covered at
// load, and that do not have the content script yet, by their ids.
export function framesToInject(frames, enabled) {
  return frames.filter(({ result }) => result && result.loaded === false && enabled(result.url)).map(({ frameId }) => frameId);
}

// What the registration needs: current, the one the browser has (null:
// none), and wanted, { js, matches } for now (no matches: none). Gives
// "register", "unregister", "update" (other sites, or other files: the
// files of the version before, after an update, are other files), or null.
// A registration cannot have no matches, so it goes with the last site.
export function registrationChange(current, { js, matches }) {
  if (!current) return matches.length ? "register" : null;
  if (!matches.length) return "unregister";
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  return same([...(current.matches ?? [])].sort(), [...matches].sort()) && same(current.js ?? [], js) ? null : "update";
}
