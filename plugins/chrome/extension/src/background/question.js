// The question to the user about a file server outside the intranet: a
// window of the extension's own (pages/consent/consent.html, which no web
// page can load or reach: it is not a web-accessible resource), one per
// server at a time. Closing it is Cancel.
import { api } from "../shared/api.js";
import { serverNames } from "../rules/servers.js";

export const questionPage = "pages/consent/consent.html";
// A question left open this long is Cancel: Chromium ends a service worker
// whose single event takes over 5 minutes, and one idle for 30 s unless an
// extension API is called, which the question does every 25 s
// (https://developer.chrome.com/docs/extensions/develop/concepts/service-workers/lifecycle,
// https://developer.chrome.com/docs/extensions/develop/migrate/to-service-workers#keep_a_service_worker_alive_until_a_long-running_operation_is_finished).
// Firefox keeps an event page while a view of the extension is open
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Background_scripts).
const questionLimitMs = 4 * 60 * 1000;
const keepAliveMs = 25 * 1000;
const questions = new Map();

// about: { link, fileName, application } of the request that needs it.
// Resolves to true for Open.
export function askUser(server, about) {
  const open = [...questions.values()].find((question) => question.server === server);
  if (open) {
    bringToFront(open);
    return open.answered;
  }
  const id = crypto.randomUUID();
  let answer = null;
  const question = {
    server, link: about.link, fileName: about.fileName, application: about.application, windowId: null,
    answered: new Promise((resolve) => { answer = resolve; }),
  };
  question.answer = (open) => answer(open === true);
  questions.set(id, question);
  const keepAlive = setInterval(() => api.runtime.getPlatformInfo(), keepAliveMs);
  const expiry = setTimeout(() => question.answer(false), questionLimitMs);
  const url = api.runtime.getURL(`${questionPage}?id=${id}`);
  Promise.resolve().then(() => api.windows.create({ url, type: "popup", width: 500, height: 420 })).then(
    (window) => { question.windowId = window.id; },
    () => question.answer(false));
  return question.answered.finally(() => {
    clearInterval(keepAlive);
    clearTimeout(expiry);
    questions.delete(id);
    // The user may have closed it already: then there is nothing to remove.
    if (question.windowId !== null) api.windows.remove(question.windowId).catch(() => {});
  });
}

function bringToFront(question) {
  // A window closed meanwhile is Cancel, through windows.onRemoved.
  if (question.windowId !== null) api.windows.update(question.windowId, { focused: true }).catch(() => {});
}

// A repeated click on a link whose question is open brings it to the front.
export function focusQuestionFor(link) {
  for (const question of questions.values()) if (question.link === link) bringToFront(question);
}

// windows.onRemoved: a question whose window closed is Cancel.
export function windowClosed(windowId) {
  for (const question of questions.values()) if (question.windowId === windowId) question.answer(false);
}

// The question window asks what to show: null for a question no longer open.
export function questionShown({ id }) {
  const question = questions.get(id);
  return question ? { ...serverNames(question.server), fileName: question.fileName } : null;
}

// The user's answer; the window wants no reply.
export function answered({ id, open }) {
  questions.get(id)?.answer(open);
}
