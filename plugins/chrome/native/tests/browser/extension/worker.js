// Helpers the end-to-end tests call: in Chromium's service worker through the
// DevTools protocol, and in Firefox's background page (the Firefox driver
// copies this file into its add-on; see firefox-addon/background.js).
const hostName = 'com.zelvora.docbridge';
// Firefox's promise-based API is `browser`; Chromium's is `chrome`.
const api = globalThis.browser ?? chrome;

// One message, one fresh host.
self.sendOne = (message) => api.runtime.sendNativeMessage(hostName, message);

// Several messages over one port; resolves with the replies once `expected`
// have come (then disconnects), or when the host goes away first.
self.overOnePort = (messages, expected) =>
  new Promise((resolve) => {
    const port = api.runtime.connectNative(hostName);
    const replies = [];
    port.onMessage.addListener((reply) => {
      replies.push(reply);
      if (replies.length === expected) {
        port.disconnect();
        resolve({ replies });
      }
    });
    port.onDisconnect.addListener((p) => {
      const reason = p.error ?? api.runtime.lastError;
      resolve({ replies, error: reason ? reason.message : 'disconnected' });
    });
    for (const message of messages) port.postMessage(message);
  });
