// Helpers the end-to-end test calls in this service worker through the
// DevTools protocol.
const hostName = 'com.zelvora.docbridge';

// One message, one fresh host.
self.sendOne = (message) => chrome.runtime.sendNativeMessage(hostName, message);

// Several messages over one port; resolves with the replies once `expected`
// have come (then disconnects), or when the host goes away first.
self.overOnePort = (messages, expected) =>
  new Promise((resolve) => {
    const port = chrome.runtime.connectNative(hostName);
    const replies = [];
    port.onMessage.addListener((reply) => {
      replies.push(reply);
      if (replies.length === expected) {
        port.disconnect();
        resolve({ replies });
      }
    });
    port.onDisconnect.addListener(() => {
      const error = chrome.runtime.lastError ? chrome.runtime.lastError.message : 'disconnected';
      resolve({ replies, error });
    });
    for (const message of messages) port.postMessage(message);
  });
