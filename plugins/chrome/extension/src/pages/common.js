// What the popup and the options page share.
import { api } from "../shared/api.js";
import { feedbackFor, renderFeedback } from "../rules/feedback.js";
import { talkToHelper } from "../helper/talk.js";
import { checkHelperOn } from "../rules/native.js";
import { messages } from "../rules/sender.js";
import { backgroundCode } from "../stores/choices.js";

export const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);

// Fills every element marked data-i18n="key" with its text.
export function localize(root) {
  for (const element of root.querySelectorAll("[data-i18n]")) element.textContent = getMessage(element.dataset.i18n);
  // The language of the texts shown, which is the browser's UI language only
  // when the extension has texts in it (else the default locale's).
  document.documentElement.lang = getMessage("language");
}

// A "test" round trip to the desktop helper (after plan-link, which tells an
// older helper), in the user's words.
export async function checkHelper() {
  const result = await checkHelperOn(talkToHelper);
  return renderFeedback(feedbackFor("test", result, { extensionId: api.runtime.id }), getMessage);
}

// Shows rendered feedback in an element with a .title and a .detail, and
// what IT needs (the code, this extension's id, the command that checks the
// computer) in its "Details for IT" disclosure, the <details> that follows
// it: one click away, never in the sentence for the user.
export function showResult(element, { tone, outcome, title, detail, forIt }) {
  element.hidden = false;
  element.dataset.tone = tone;
  element.dataset.outcome = outcome;
  element.querySelector(".title").textContent = title;
  element.querySelector(".detail").textContent = detail;
  const details = element.nextElementSibling;
  if (details?.classList.contains("for-it")) {
    details.hidden = !forIt;
    details.querySelector(".for-it-text").textContent = forIt ?? "";
  }
}

// The sentence for a request the background did not carry out, from the code
// it answered with (stores/choices.js askBackground, backgroundCode):
// failedKey, the page's own sentence for what it asked, for the
// background's failures; and for no answer at all, that the page should
// be reloaded. Never the text of an exception.
export function problemSentence(code, failedKey) {
  return getMessage(code === "no-answer" ? "problemNoAnswer" : failedKey);
}

// A write the background could not make, or anything else that failed, in
// an element of the page (role="alert"); null clears it.
export function showProblem(element, text) {
  element.textContent = text ?? "";
}

// The administrator's help address and contact (help.js) in `section`:
// its .help-contact line and its .help-open button, which asks the
// background to open the address (the page never links to it itself).
// Hidden when the administrator gave neither.
export function showHelp(section, help, { contactKey, failedKey, problem }) {
  section.hidden = !help.url && !help.contact;
  const contact = section.querySelector("[data-help='contact']");
  contact.hidden = !help.contact;
  contact.textContent = help.contact ? getMessage(contactKey, [help.contact]) : "";
  const open = section.querySelector("[data-help='open']");
  open.hidden = !help.url;
  open.onclick = async () => {
    showProblem(problem, null);
    // No background to answer is a failure like any other here.
    const answer = await api.runtime.sendMessage({ type: messages.openHelp.type }).catch(() => undefined);
    if (answer !== true) showProblem(problem, problemSentence(answer === false ? "not-opened" : backgroundCode(answer), failedKey));
  };
}
