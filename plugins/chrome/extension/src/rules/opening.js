// How one click's link is opened: the helper's plan for it first, on a
// port, and the request (open-ms-link, open-folder, show-in-folder) on the
// same port once the plan allows it, so one helper starts per click. A link to a file server that is not the intranet
// opens only after the user agreed to that server (servers.js). Every road
// a link takes (a click, Enter on a link, the context menu) comes here.
import "../shared/notice_titles.js";
import { answerLimitMs, firstAnswerOf, openLimitMs, openMessage, planMessage, testMessage } from "./native.js";
import { linkDecision } from "./servers.js";

// The file URL a request carries, in link.js's plain form: an Office link's
// after its "|u|" (link.js rebuilds every Office link so), else the payload.
function fileUrlOf(link, kind) {
  if (kind !== "office") return link;
  const marker = link.indexOf("|u|");
  return marker === -1 ? "" : link.slice(marker + "|u|".length);
}

// What goes to the helper for a link (link.js fileLinkFor), and whether the
// user asked to see it in its folder (the context menu, the notice's button):
//   { kind: "office", payload: the Office link }      an Office document opens
//   { kind: "folder", payload: the folder's file URL }  a folder opens
//   { kind: "show", payload: the file's file URL }      a file is shown in its folder
// null for no link. A file that is not an Office document is only ever shown.
// (shared/notice_titles.js requestKind, which the content script's notice
// names at once).
export function requestFor(target, show = false) {
  if (!target) return null;
  const kind = globalThis.docbridgeNoticeTitles.requestKind(target, show);
  return { kind, payload: kind === "office" ? target.link : target.fileUrl };
}

// link: what goes to the helper (requestFor's payload), of `kind` (its
// kind, "office" by default); deps, given by the caller
// (the background, or a test):
//   talk()               -> a conversation with the helper (native.js)
//   allowUserServers()   -> Promise of the administrator's setting
//   agreedServers()      -> Promise of the servers the user agreed to
//   ask(server)          -> Promise of the user's answer, true for Open
//   agree(server)        -> Promise: keeps that answer
// Returns { result, plan, server, accepted, outdated }: result for
// feedback.js's feedbackFor ({ reply } or { error } from the helper, or
// { noAnswer }, { unanswered }, { declined }, { adminDecides },
// { olderHelper } for a folder or a file to show, { outdatedHelper } for a
// link the extension cannot read for a helper that says nothing of
// servers), the helper's plan (null: none), the server the link names (null:
// none, or not known), whether the helper's plan accepted the link and its
// server passed the server rule (what the notice may offer to do with it
// again), and whether the helper said nothing of servers (it needs an
// update: servers.js linkDecision).
export async function openLink(link, deps, kind = "office") {
  let asked = null;
  for (;;) {
    const talk = deps.talk();
    // test after plan-link: a helper that does not know plan-link ignores it
    // and answers test, which tells it apart from one that is only slow.
    talk.send(planMessage(link, kind));
    talk.send(testMessage());
    const first = await talk.next(answerLimitMs);
    const answer = firstAnswerOf(first);
    const plan = answer.plan ?? null;
    if (!("plan" in answer) && !answer.olderHelper) {
      talk.close();
      return { result: silence(first, answer), plan, server: null, accepted: false, outdated: false };
    }
    // A helper from before folders knows neither their plan nor their
    // request: it would not answer the request either.
    if (answer.olderHelper && kind !== "office") {
      talk.close();
      return { result: { olderHelper: true }, plan, server: null, accepted: false, outdated: true };
    }
    const [allowUserServers, agreed] = await Promise.all([deps.allowUserServers(), deps.agreedServers()]);
    const decision = linkDecision({
      answer, fileUrl: fileUrlOf(link, kind), allowUserServers, agreed: (server) => server === asked || agreed.includes(server),
    });
    const server = decision.server ?? null;
    const outdated = decision.outdated === true;

    if (decision.action === "open" || decision.action === "refused") {
      // A refused link goes to open-ms-link all the same: the helper refuses
      // it again, starting nothing, and logs why, where `doctor --refused`
      // finds it.
      const result = await openOn(talk, openMessage(link, kind), plan !== null);
      return { result, plan, server, accepted: decision.action === "open" && plan?.verdict === "open", outdated };
    }
    talk.close();
    const notOpened = (result) => ({ result, plan, server, accepted: false, outdated });
    if (decision.action === "unknown") return notOpened({ reply: first.reply });
    if (decision.action === "admin") return notOpened({ adminDecides: true });
    if (decision.action === "outdated") return notOpened({ outdatedHelper: true });
    // "ask": the port is closed while the user decides, and the helper
    // plans again afterwards; the user is asked once per click.
    if (asked !== null || !(await deps.ask(server))) return notOpened({ declined: true });
    asked = server;
    // The link opens on this answer; an agreement not kept is asked again next time.
    await deps.agree(server).catch(() => {});
  }
}

// Clicks repeated on a link while it is starting (a double-click, an
// impatient second click) join the request already on its way, so one
// application starts and its answer is told once; another link starts as
// usual. run(key, start): key names the request (what goes to the helper),
// start() begins it; gives { joined, done: the request's promise }.
export function joinRepeats() {
  const running = new Map();
  return (key, start) => {
    const current = running.get(key);
    if (current) return { joined: true, done: current };
    const done = Promise.resolve().then(start).finally(() => running.delete(key));
    running.set(key, done);
    return { joined: false, done };
  };
}

// What a first answer that is neither a plan nor an older helper's means.
function silence(first, answer) {
  if ("unexpected" in answer) return { reply: answer.unexpected };
  if (first.noAnswer) return { unanswered: true };
  return first;
}

// Sends open-ms-link on the port and gives its reply; the helper's answer to
// test comes first where it answered plan-link too.
async function openOn(talk, request, testAnswerPending) {
  if (testAnswerPending) {
    const skipped = await talk.next(answerLimitMs);
    if (!("reply" in skipped)) {
      talk.close();
      return skipped.noAnswer ? { unanswered: true } : skipped;
    }
  }
  talk.send(request);
  const result = await talk.next(openLimitMs);
  talk.close();
  return result;
}

// What Copy path copies for openLink's outcome: the Windows path the
// helper's plan named for a link it accepted, and nothing else (null: Copy
// path is not offered). No path is ever made of the page's text.
export const pathToCopy = ({ plan, accepted }) => (accepted && typeof plan?.path === "string" ? plan.path : null);
