// Records, for the test driver, every click the page sees and every state
// the extension's notices show in this document, with when it happened
// (performance.now(), the clock of event.timeStamp).
//   clicks:  { time, trusted, target (the link's id), prevented }
//   notices: { time, request (the id of the request whose notice changed),
//              state (its data-docbridge-notice, null once none is shown),
//              outcome (data-outcome), status (whether the page has the
//              live region, role=status), text (what that notice says,
//              its details for IT included), announced (what the live
//              region says) }
//   frames:  what each frame's record.js posted, by the id of its iframe:
//            { clicks, notices, links: { id: centre of the link in the
//            frame's viewport } }; a driver reads frames of other origins
//            there, and clicks their links by where they are.
"use strict";
const recorded = { clicks: [], notices: [], frames: {} };
// The driver reads it as window.recorded.
window.recorded = recorded;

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
    const root = notice && notice.shadowRoot;
    const request = notice ? notice.getAttribute("data-request") : null;
    const card = root && request ? root.querySelector('li[data-request="' + request + '"]') : null;
    const live = root ? root.querySelector("[role=status]") : null;
    const state = card ? {
      request,
      state: notice.getAttribute("data-docbridge-notice"),
      outcome: notice.getAttribute("data-outcome"),
      status: live !== null,
      text: card.textContent,
      announced: live ? live.textContent : "",
    } : { request: null, state: null, outcome: null, status: live !== null, text: "", announced: live ? live.textContent : "" };
    const key = JSON.stringify(state);
    // Nothing until there was a notice; then each change once.
    if (key === last || (!card && last === "")) return;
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
