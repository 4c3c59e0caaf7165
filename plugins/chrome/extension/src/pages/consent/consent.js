// The question window: may Windows sign in to this file server with the
// user's account? Opened by the background for one click; what it shows
// comes from the background, by the question's id in its address, the file's
// name escaped and shortened as names from a page are. Open is enabled only
// a moment after the window shows, so a double-click on the link cannot
// land on it, and again only a moment after any key press or change of the
// focus in the window, so that keys a page got the user to press (Enter,
// Tab, Space held down) cannot answer for them; Cancel has the focus,
// Escape and closing the window are Cancel.
import { api } from "../../shared/api.js";
import { getMessage, localize } from "../common.js";
import { messages } from "../../rules/sender.js";
import { shownFileName } from "../../rules/servers.js";

export const openDelayMs = 1000;

localize(document);
const id = new URLSearchParams(location.search).get("id");
const openButton = document.getElementById("open");
let answered = false;

function answer(open) {
  if (answered) return;
  answered = true;
  // The answer has no reply; without a background the question is gone anyway.
  api.runtime.sendMessage({ type: messages.answer.type, id, open }).catch(() => {}).finally(() => window.close());
}

// Open waits for the window to be seen: again each time it comes back into
// view, the window or an element in it gains or loses the focus, or a key
// is pressed.
let arming = 0;
function arm() {
  openButton.disabled = true;
  clearTimeout(arming);
  if (document.visibilityState === "visible") arming = setTimeout(() => { openButton.disabled = false; }, openDelayMs);
}

// A key press: Escape is Cancel; Enter or Space on an Open that was ready
// before it (pressed once, not held) is the user's own answer; every other
// key arms Open again.
function keyPressed(event) {
  if (event.key === "Escape") {
    answer(false);
    return;
  }
  const activates = event.key === "Enter" || event.key === " ";
  if (activates && event.target === openButton && !openButton.disabled && !event.repeat) return;
  arm();
}

async function load() {
  // No background to answer is a question no longer open.
  const question = await api.runtime.sendMessage({ type: messages.question.type, id }).catch(() => null);
  if (!question) {
    document.getElementById("gone").hidden = false;
    return;
  }
  const documentLine = document.getElementById("document");
  documentLine.hidden = !question.fileName;
  documentLine.textContent = getMessage("consentDocument", [shownFileName(question.fileName ?? "")]);
  document.getElementById("server").textContent = question.unicode;
  const networkName = document.getElementById("network-name");
  networkName.hidden = !question.ascii;
  if (question.ascii) networkName.textContent = getMessage("consentNetworkName", [question.ascii]);
  document.getElementById("question").hidden = false;
  document.getElementById("cancel").focus();
  openButton.addEventListener("click", () => answer(true));
  // A pointer on Open leaves the focus where it is: the click answers, and
  // a focus moved by the press would arm Open again under it.
  openButton.addEventListener("mousedown", (event) => event.preventDefault());
  document.getElementById("cancel").addEventListener("click", () => answer(false));
  document.addEventListener("keydown", keyPressed);
  for (const type of ["visibilitychange", "focusin", "focusout"]) document.addEventListener(type, arm);
  for (const type of ["focus", "blur"]) window.addEventListener(type, arm);
  arm();
}

load();
