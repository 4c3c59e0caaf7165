// The browser API for modules (the background, the extension's pages):
// browser_api.js defines it once, for them and for the content script.
import "./browser_api.js";

export const api = globalThis.docbridgeApi;
