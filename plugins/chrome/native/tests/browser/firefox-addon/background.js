// Takes tasks from the test driver, an HTTP server on 127.0.0.1 whose address
// (driverUrl) the driver writes into driver-address.js, runs them and posts
// back what came of them. sendOne and overOnePort come from worker.js, which
// the Chromium test uses too.
let heldPort = null;

const tasks = {
  sendOne: (message) => sendOne(message),
  overOnePort: (messages, expected) => overOnePort(messages, expected),
  // A host that stays up until releasePort, for the driver to look at.
  holdPort: () =>
    new Promise((resolve, reject) => {
      heldPort = api.runtime.connectNative(hostName);
      heldPort.onMessage.addListener(resolve);
      heldPort.onDisconnect.addListener((p) => reject(new Error(p.error ? p.error.message : 'disconnected')));
      heldPort.postMessage({ type: 'test' });
    }),
  releasePort: () => {
    heldPort.disconnect();
    heldPort = null;
    return true;
  },
};

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The driver holds each request for work open until it has some (or answers
// null after a while), so a task starts as soon as it is given.
async function serve() {
  for (;;) {
    let task;
    try {
      task = await (await fetch(driverUrl + 'next')).json();
    } catch (e) {
      await pause(200);
      continue;
    }
    if (!task) continue;
    let outcome;
    try {
      outcome = { value: await tasks[task.op](...task.args) };
    } catch (e) {
      outcome = { error: String(e && e.message ? e.message : e) };
    }
    await fetch(driverUrl + 'result/' + task.id, { method: 'POST', body: JSON.stringify(outcome) }).catch(() => {});
  }
}

serve();
