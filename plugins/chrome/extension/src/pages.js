// What the popup and the options page share.
import { api } from "./api.js";
import { feedbackFor, renderFeedback } from "./feedback.js";
import { askHelper, testMessage } from "./native.js";

export const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);

// Fills every element marked data-i18n="key" with its text.
export function localize(root) {
  for (const element of root.querySelectorAll("[data-i18n]")) element.textContent = getMessage(element.dataset.i18n);
  // The language of the texts shown, which is the browser's UI language only
  // when the extension has texts in it (else the default locale's).
  document.documentElement.lang = getMessage("language");
}

// A "test" round trip to the desktop helper, in the user's words.
export async function checkHelper() {
  const result = await askHelper(testMessage());
  return renderFeedback(feedbackFor("test", result, { extensionId: api.runtime.id }), getMessage);
}

// Shows rendered feedback in an element with a .title and a .detail.
export function showResult(element, { tone, outcome, title, detail }) {
  element.hidden = false;
  element.dataset.tone = tone;
  element.dataset.outcome = outcome;
  element.querySelector(".title").textContent = title;
  element.querySelector(".detail").textContent = detail;
}
