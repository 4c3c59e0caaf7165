// The one road to the desktop helper: one runtime.sendNativeMessage per
// request, so no helper stays running after it answered
// (https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/sendNativeMessage).
import { api } from "./api.js";

// The name the installer registers the helper under.
export const nativeHostName = "com.zelvora.docbridge";

// { reply } or { error: the browser's text }.
export async function askHelper(message) {
  try {
    return { reply: await api.runtime.sendNativeMessage(nativeHostName, message) };
  } catch (error) {
    return { error: String(error?.message ?? error) };
  }
}

export const openMessage = (link) => ({ type: "open-ms-link", payload: link });
export const testMessage = () => ({ type: "test" });
