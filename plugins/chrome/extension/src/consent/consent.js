// The question window: may Windows sign in to this file server with the
// user's account? Opened by the background for one click; what it shows
// comes from the background, by the question's id in its address. Open is
// enabled only a moment after the window shows, so a double-click on the
// link cannot land on it; Cancel has the focus, Escape and closing the
// window are Cancel.
import { api } from "../api.js";
import { getMessage, localize } from "../pages.js";
import { answerMessage, questionMessage } from "../sender.js";

export const openDelayMs = 1000;

localize(document);
const id = new URLSearchParams(location.search).get("id");
const openButton = document.getElementById("open");
let answered = false;

function answer(open) {
  if (answered) return;
  answered = true;
  api.runtime.sendMessage({ type: answerMessage, id, open }).finally(() => window.close());
}

// Open waits for the window to be seen: again each time it comes back into view.
let arming = 0;
function arm() {
  openButton.disabled = true;
  clearTimeout(arming);
  if (document.visibilityState === "visible") arming = setTimeout(() => { openButton.disabled = false; }, openDelayMs);
}

async function load() {
  const question = await api.runtime.sendMessage({ type: questionMessage, id }).catch(() => null);
  if (!question) {
    document.getElementById("gone").hidden = false;
    return;
  }
  const documentLine = document.getElementById("document");
  documentLine.hidden = !question.fileName;
  documentLine.textContent = getMessage("consentDocument", [question.fileName]);
  document.getElementById("server").textContent = question.unicode;
  const networkName = document.getElementById("network-name");
  networkName.hidden = !question.ascii;
  if (question.ascii) networkName.textContent = getMessage("consentNetworkName", [question.ascii]);
  document.getElementById("question").hidden = false;
  document.getElementById("cancel").focus();
  openButton.addEventListener("click", () => answer(true));
  document.getElementById("cancel").addEventListener("click", () => answer(false));
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") answer(false);
  });
  document.addEventListener("visibilitychange", arm);
  arm();
}

load();
