// The files of the content script, in the order they run (browser_api.js
// says which global each defines). The background registers exactly these;
// tests load the same list. chip.js is there only while the Open chip is on.
export function contentScriptFiles(chips) {
  return ["browser_api.js", "office_extensions.js", "link.js", "text_path.js", "notice.js", ...(chips ? ["chip.js"] : []),
    "content.js"];
}
