// The extension API: Firefox names it "browser", Chromium "chrome"; in
// Manifest V3 both return promises.
export const api = globalThis.browser ?? globalThis.chrome;
