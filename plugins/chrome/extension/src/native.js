// The roads to the desktop helper. open-ms-link and test go with one
// runtime.sendNativeMessage each, so no helper stays running after it
// answered
// (https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/sendNativeMessage).
// Newer types go over a port of their own, within a time limit: a helper
// that does not know a type ignores it and waits for the next message, so
// sendNativeMessage would wait for ever and keep it running.
import { api } from "./api.js";

// The name the installer registers the helper under.
export const nativeHostName = "com.zelvora.docbridge";

// { reply } or { error: the browser's text }.
export async function askHelper(message) {
  try {
    return { reply: await api.runtime.sendNativeMessage(nativeHostName, message) };
  } catch (error) {
    return { error: String(error?.message ?? error) };
  }
}

export const openMessage = (link) => ({ type: "open-ms-link", payload: link });
export const testMessage = () => ({ type: "test" });
export const planMessage = (link) => ({ type: "plan-link", payload: link });

// How long a helper has to answer a message sent over a port. It decides
// without starting anything (the link's checks and one read of the file
// server policy) and has just answered the same link, so a start and an
// answer take a small part of this; doctor gives a test message the same 2 s.
// An older helper never answers, and the user waits this long for the notice.
export const answerLimitMs = 2000;

// Sends `message` on the port `connect()` opens and resolves with { reply }
// (the first message back) or { noAnswer: true } when `limitMs` passes, the
// port is disconnected or cannot be used. The port is always disconnected
// afterwards: the helper's input closes and it ends
// (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/connectNative).
// A port's own disconnect() fires no onDisconnect on it, and disconnecting
// twice does nothing
// (https://developer.chrome.com/docs/extensions/reference/api/runtime#type-Port).
export function firstReply(connect, message, limitMs) {
  return new Promise((resolve) => {
    let port = null;
    let timer = 0;
    let done = false;
    const finish = (result) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      try {
        port?.disconnect();
      } catch {
        // Already gone.
      }
      resolve(result);
    };
    try {
      port = connect();
      port.onMessage.addListener((reply) => finish({ reply }));
      port.onDisconnect.addListener(() => finish({ noAnswer: true }));
      timer = setTimeout(() => finish({ noAnswer: true }), limitMs);
      port.postMessage(message);
    } catch {
      finish({ noAnswer: true });
    }
  });
}

// One message to the helper over a port of its own (runtime.connectNative).
export function askHelperOnce(message) {
  return firstReply(() => api.runtime.connectNative(nativeHostName), message, answerLimitMs);
}

const applications = new Set(["word", "excel", "powerpoint"]);
// A code word of the helper's table of refusals: lower-case words joined by
// "-", nothing a page could have put there.
const codeWord = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

// What the helper's answer to plan-link says, or null when it gave none this
// extension can read: a helper older than plan-link does not answer it at
// all. Members added later are ignored.
//   { verdict: "open", application } | { verdict: "refused", code }
export function linkPlanOf(result) {
  const reply = result?.reply;
  if (!reply || typeof reply !== "object" || reply.type !== "link-plan" || typeof reply.payload !== "string") return null;
  let plan;
  try {
    plan = JSON.parse(reply.payload);
  } catch {
    return null;
  }
  if (!plan || typeof plan !== "object" || Array.isArray(plan)) return null;
  if (plan.verdict === "open" && applications.has(plan.application)) return { verdict: "open", application: plan.application };
  if (plan.verdict === "refused" && typeof plan.code === "string" && plan.code.length <= 64 && codeWord.test(plan.code)) {
    return { verdict: "refused", code: plan.code };
  }
  return null;
}

// The helper's plan for a link it refused, or null (see linkPlanOf).
export async function askPlan(link) {
  return linkPlanOf(await askHelperOnce(planMessage(link)));
}
