// Records, for the test driver, every click the page sees and every state
// the extension's notice shows in this document, with when it happened
// (performance.now(), the clock of event.timeStamp).
//   clicks:  { time, trusted, target (the link's id), prevented }
//   notices: { time, state (data-docbridge-notice, null once removed),
//              outcome (data-outcome), status (whether it has role=status),
//              text (what the status region says) }
//   frames:  what each frame's record.js posted, by the id of its iframe:
//            { clicks, notices, links: { id: centre of the link in the
//            frame's viewport } }; a driver reads frames of other origins
//            there, and clicks their links by where they are.
"use strict";
window.recorded = { clicks: [], notices: [], frames: {} };

// In a frame: posts what was recorded to the page around it.
function report() {
  if (window.parent === window) return;
  const links = {};
  for (const link of document.querySelectorAll("a[id]")) {
    const box = link.getBoundingClientRect();
    links[link.id] = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }
  window.parent.postMessage({ docbridgeRecorded: { clicks: recorded.clicks, notices: recorded.notices, links } }, "*");
}
addEventListener("load", report);
addEventListener("message", (event) => {
  const data = event.data && event.data.docbridgeRecorded;
  const frame = [...document.querySelectorAll("iframe")].find((element) => element.contentWindow === event.source);
  if (data && frame) recorded.frames[frame.id] = data;
});

// Bubbling to the window comes after the extension's capture listener, so
// defaultPrevented tells whether the extension took the click.
addEventListener("click", (event) => {
  const link = event.target.closest ? event.target.closest("a") : null;
  recorded.clicks.push({
    time: event.timeStamp, trusted: event.isTrusted, target: link ? link.id : null, prevented: event.defaultPrevented,
  });
  report();
});

(() => {
  const name = "zelvora-docbridge-notice";
  let watched = null;
  let last = "";

  function snapshot() {
    const notice = document.querySelector(name);
    const status = notice && notice.shadowRoot ? notice.shadowRoot.querySelector("[role=status]") : null;
    const state = notice ? {
      state: notice.getAttribute("data-docbridge-notice"),
      outcome: notice.getAttribute("data-outcome"),
      status: status !== null,
      text: (status || notice).textContent,
    } : { state: null, outcome: null, status: false, text: "" };
    const key = JSON.stringify(state);
    // Nothing until there was a notice; then each change once.
    if (key === last || (!notice && last === "")) return;
    last = key;
    recorded.notices.push({ time: performance.now(), ...state });
    report();
  }

  const inside = new MutationObserver(snapshot);
  new MutationObserver(() => {
    const notice = document.querySelector(name);
    if (notice && notice !== watched) {
      watched = notice;
      inside.observe(notice, { attributes: true });
      if (notice.shadowRoot) inside.observe(notice.shadowRoot, { childList: true, subtree: true, characterData: true });
    }
    snapshot();
  // The notice is put at the end of the root element.
  }).observe(document.documentElement, { childList: true });
})();
