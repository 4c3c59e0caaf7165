// The roads to the desktop helper, each over a port (runtime.connectNative,
// https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/connectNative)
// that is closed once answered, so no helper stays running: a link's
// plan-link first, and open-ms-link on the same port once the plan allows
// it, so one helper starts per click; the pages' check, plan-link and test.
// A helper that does not know a type ignores it and waits for the next
// message, so runtime.sendNativeMessage would wait for ever on a type an
// older helper does not know, and keep it running.
// The name the installer registers the helper under.
export const nativeHostName = "com.zelvora.docbridge";

// The helper's types for each kind of request: the one that asks its plan,
// and the one that acts. An older helper ignores the plan types it does
// not know; it answers test after them, which tells it apart.
export const requestTypes = Object.freeze({
  office: Object.freeze({ plan: "plan-link", open: "open-ms-link" }),
  folder: Object.freeze({ plan: "plan-folder", open: "open-folder" }),
  show: Object.freeze({ plan: "plan-show", open: "show-in-folder" }),
});

export const openMessage = (payload, kind = "office") => ({ type: requestTypes[kind].open, payload });
export const testMessage = () => ({ type: "test" });
export const planMessage = (payload, kind = "office") => ({ type: requestTypes[kind].plan, payload });

// How long a helper has for its first answer on a port. It decides without
// starting anything (the link's checks, one read of the file-server policy
// and, on Windows, the server's zone), so a start and an answer take a small
// part of this; doctor gives a test message the same 2 s.
export const answerLimitMs = 2000;
// How long it has to answer open-ms-link: it waits up to 2 s for the
// launch itself (openLinkWaitLimit) and then answers "timeout".
export const openLimitMs = 10000;

// A conversation with one helper over a port of its own: messages go out in
// order, and the helper answers each type it knows, in the same order.
//   send(message)
//   next(limitMs) -> the next reply: { reply }, { noAnswer: true } when
//                    limitMs passed first, or { error: the browser's text,
//                    "" when it gave none } once the port closed
//   close()       -> disconnects: the helper's input closes and it ends
//                    (https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/connectNative)
// `connect` opens the port; `lastError` reads why a port closed: Chromium
// sets runtime.lastError in onDisconnect, Firefox the port's error
// (https://developer.chrome.com/docs/extensions/reference/api/runtime#type-Port,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/runtime/Port).
// A port's own disconnect() fires no onDisconnect on it, and disconnecting
// twice does nothing.
export function conversation(connect, lastError) {
  const replies = [];
  let waiting = null;
  let closedWith = null;
  let port = null;

  const settle = () => {
    if (!waiting) return;
    const result = replies.length ? { reply: replies.shift() } : closedWith !== null ? { error: closedWith } : null;
    if (!result) return;
    const { resolve, timer } = waiting;
    waiting = null;
    clearTimeout(timer);
    resolve(result);
  };
  const closed = (text) => {
    closedWith ??= String(text ?? "");
    settle();
  };

  try {
    port = connect();
    port.onMessage.addListener((reply) => {
      replies.push(reply);
      settle();
    });
    port.onDisconnect.addListener((gone) => closed(gone?.error?.message ?? lastError()?.message));
  } catch (error) {
    closed(error?.message ?? error);
  }

  return {
    send(message) {
      if (closedWith !== null) return;
      try {
        port.postMessage(message);
      } catch (error) {
        closed(error?.message ?? error);
      }
    },
    next(limitMs) {
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          waiting = null;
          resolve({ noAnswer: true });
        }, limitMs);
        waiting = { resolve, timer };
        settle();
      });
    },
    close() {
      if (closedWith === null) closedWith = "";
      try {
        port?.disconnect();
      } catch {
        // Already gone.
      }
    },
  };
}

const applications = new Set(["word", "excel", "powerpoint"]);
// A code word of the helper's table of refusals: lower-case words joined by
// "-", nothing a page could have put there.
const codeWord = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;
// The longest server name kept from a plan; a longer one is no plan.
const serverLimit = 1024;
// The longest Windows path kept from a plan (Windows' own limit).
const pathLimit = 32767;

// What the helper's answer to plan-link (plan-folder, plan-show) says, or null when it gave none this
// extension can read: a helper older than plan-link does not answer it at
// all. Members added later are ignored.
//   { verdict: "open", application?, path? } | { verdict: "refused", code }
// (an Office link's plan names its application, a folder's or a file's
// its path, and a helper that reads every link one way names the Windows
// path of an Office document too: what Copy path copies, never a path the
// extension made of the page's text)
// and, as the helper gave them: policy (a file-server policy is in force),
// server (the server the link names, in the helper's spelling), intranet and
// needsConsent.
export function linkPlanOf(result) {
  const reply = result?.reply;
  if (!reply || typeof reply !== "object" || reply.type !== "link-plan" || typeof reply.payload !== "string") return null;
  let plan;
  try {
    plan = JSON.parse(reply.payload);
  } catch {
    // A payload that is not JSON is no plan.
    return null;
  }
  if (!plan || typeof plan !== "object" || Array.isArray(plan)) return null;
  let read = null;
  const path = typeof plan.path === "string" && plan.path && plan.path.length <= pathLimit ? plan.path : null;
  if (plan.verdict === "open" && (applications.has(plan.application) || path !== null)) {
    read = { verdict: "open" };
    if (applications.has(plan.application)) read.application = plan.application;
    if (path !== null) read.path = path;
  }
  if (plan.verdict === "refused" && typeof plan.code === "string" && plan.code.length <= 64 && codeWord.test(plan.code)) {
    read = { verdict: "refused", code: plan.code };
  }
  if (!read) return null;
  if (plan.server !== undefined && (typeof plan.server !== "string" || !plan.server || plan.server.length > serverLimit)) return null;
  for (const flag of ["policy", "intranet", "needsConsent"]) {
    if (plan[flag] !== undefined && typeof plan[flag] !== "boolean") return null;
  }
  for (const member of ["policy", "server", "intranet", "needsConsent"]) {
    if (plan[member] !== undefined) read[member] = plan[member];
  }
  return read;
}

// The popup's and the options page's check of the helper, on a conversation
// of `talk` (helper/talk.js talkToHelper): plan-link for an empty link (nothing to open)
// and test, as for a link. Gives test's answer as feedback.js reads it
// ({ reply }, { noAnswer }, { error }), with outdatedHelper: true where the
// helper answered test first: one from before plan-link, for which the
// extension asks about every file server (servers.js linkDecision).
export async function checkHelperOn(talk) {
  const conversation = talk();
  conversation.send(planMessage(""));
  conversation.send(testMessage());
  const first = await conversation.next(answerLimitMs);
  const answer = firstAnswerOf(first);
  let result = first;
  if ("plan" in answer) result = await conversation.next(answerLimitMs);
  else if (answer.olderHelper) result = { ...first, outdatedHelper: true };
  conversation.close();
  return result;
}

// What the first answer on a port that carried plan-link and then test
// says about the helper:
//   { plan }         it answered plan-link (linkPlanOf; null: unreadable)
//   { olderHelper }  it answered test first: it does not know plan-link
//   { unexpected }   anything else it said first
//   the result itself when it said nothing (noAnswer) or the port closed (error)
export function firstAnswerOf(result) {
  if (!("reply" in result)) return result;
  const type = result.reply && typeof result.reply === "object" ? result.reply.type : undefined;
  if (type === "link-plan") return { plan: linkPlanOf(result) };
  if (type === "success" && typeof result.reply.payload === "string") return { olderHelper: true };
  return { unexpected: result.reply };
}
