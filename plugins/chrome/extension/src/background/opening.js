// The links clicked on pages, the notices' buttons and the context menu's
// clicks: each checked for the page it came from, then the helper is asked
// (rules/opening.js), and what came of it is told and listed in "Recent
// documents".
import "../shared/office_extensions.js";
import "../shared/link.js";
import { api } from "../shared/api.js";
import { feedbackFor, renderFeedback } from "../rules/feedback.js";
import { joinRepeats, openLink, pathToCopy, requestFor } from "../rules/opening.js";
import { clickRefusal, messages, noticeActionPlan, requestIdPattern } from "../rules/sender.js";
import { serverLabel } from "../rules/servers.js";
import { readUserServers } from "../stores/choices.js";
import { readManagedPolicy } from "../stores/managed.js";
import { addRecent, keepRequest, requestKey, requestOf } from "../stores/session.js";
import { talkToHelper } from "../helper/talk.js";
import { changeServer } from "./changes.js";
import { askUser, focusQuestionFor } from "./question.js";
import { activeSites, menuIds } from "./registration.js";
import { serial } from "./serial.js";

const { fileLinkFor, linkTarget } = globalThis.docbridgeLink;
const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);

// The session's writes (recent documents, the notices' requests), in order.
const sessionWrites = serial();

// What the link opening needs from the extension's state.
const openingDeps = (about) => ({
  talk: talkToHelper,
  allowUserServers: async () => (await readManagedPolicy()).allowUserServers,
  agreedServers: readUserServers,
  ask: (server) => askUser(server, about),
  agree: (server) => changeServer(server, true),
});

const startOnce = joinRepeats();

// Asks the helper about one link and, when the helper's plan and for a
// server outside the intranet the user allow it, opens the document or the
// folder, or shows the file in its folder (`show`: the user asked for that);
// tells what came of it. A repeated click on the link while it is starting
// joins the first and is not listed again; a question window open for it
// comes to the front.
async function openClickedLink(url, show) {
  const target = fileLinkFor(url);
  const request = requestFor(target, show);
  if (!request) return null;
  const key = `${request.kind} ${request.payload}`;
  const { joined, done } = startOnce(key, () => openRequest(target, request, key, { href: url, show }));
  if (joined) focusQuestionFor(key);
  return done;
}

// again: what "Recent documents" sends to open it again ({ href, show }).
async function openRequest(target, request, key, again) {
  const application = request.kind === "office" ? target.application : undefined;
  const question = { link: key, fileName: target.fileName, application };
  const [opened, policy] = await Promise.all([openLink(request.payload, openingDeps(question), request.kind), readManagedPolicy()]);
  const { result, plan, server, accepted, outdated } = opened;
  // What the notice's buttons may do with it: Copy path copies the path the
  // helper's plan named, and nothing when it named none.
  const path = pathToCopy(opened);
  const feedback = renderFeedback(feedbackFor("open", result, {
    kind: request.kind, application, fileName: target.fileName, plan, server: server && serverLabel(server),
    extensionId: api.runtime.id, accepted, path: path !== null, outdated,
    help: { url: policy.helpUrl !== null, contact: policy.supportContact },
  }), getMessage);
  sessionWrites(() => addRecent({
    time: Date.now(), key, ...again, fileName: target.fileName, application,
    outcome: feedback.outcome, tone: feedback.tone, title: feedback.title, detail: feedback.detail, forIt: feedback.forIt,
  })).catch((error) => {
    // The list is a convenience: the notice has told the user already.
    console.info("DocBridge: a result was not added to the recent documents:", error);
  });
  return { feedback, accepted, path };
}

const where = () => ({ extensionId: api.runtime.id, extensionUrl: api.runtime.getURL("") });

// Opens a link for a request of a notice and keeps what its buttons need.
// The sender, and the frames it gave, are kept as they were at the click,
// to be checked again when a button asks.
async function openForNotice(url, show, key, origin) {
  const opened = await openClickedLink(url, show);
  if (!opened) return { refused: "not-a-file" };
  if (key) {
    const record = { url, show, kind: requestFor(fileLinkFor(url), show).kind, accepted: opened.accepted, path: opened.path, ...origin };
    await sessionWrites(() => keepRequest(key, record)).catch((error) => {
      // The link opened; only the notice's buttons will not know it.
      console.info("DocBridge: a notice's request was not kept:", error);
    });
  }
  return opened.feedback;
}

// A click the content script took: opened only when the frame, the tab's
// page and the frames between are on sites enabled at this moment
// (rules/sender.js); or a document the popup opens again. The link is the
// page's href attribute, resolved against the frame's own address: a
// <base href="file://..."> that markup slipped into an http(s) page turns
// no relative link into a file link.
export function openClicked(message, sender) {
  if (typeof message.href !== "string") return undefined;
  return (async () => {
    const { sites } = await activeSites();
    const refusal = clickRefusal({ sender, ...where(), frames: message.frames, sites });
    if (refusal) {
      console.info(`DocBridge: a click in ${sender.origin} was not taken: ${refusal}`);
      return { refused: refusal };
    }
    const id = typeof message.request === "string" && requestIdPattern.test(message.request) ? message.request : null;
    const origin = {
      sender: { id: sender.id, origin: sender.origin, frameId: sender.frameId, url: sender.url }, frames: message.frames,
    };
    return openForNotice(linkTarget(message.href, sender.url), message.show === true, id && requestKey(sender.tab?.id, id), origin);
  })();
}

// A button of a notice (content/content.js, in the top frame): checked as a
// click is, for the frame that asks and for the frame where the link was
// clicked, with the sites enabled now; then it acts on the request the
// background kept, never on anything the page could give (rules/sender.js
// noticeActionPlan). "Try again" is told in the same notice, "Show in
// folder" in a new one.
export async function noticeAction(message, sender) {
  if (!requestIdPattern.test(String(message.request))) return { refused: "no-request" };
  const key = requestKey(sender.tab.id, message.request);
  const [record, policy, { sites }] = await Promise.all([
    // A session that cannot be read knows no request: the buttons refuse.
    requestOf(key).catch(() => null), readManagedPolicy(), activeSites()]);
  const refusal = (from, frames) => clickRefusal({ sender: from, ...where(), frames, sites });
  const plan = noticeActionPlan({
    message, record, helpUrl: policy.helpUrl, asking: refusal(sender, message.frames),
    clicked: record && refusal({ ...record.sender, tab: sender.tab }, record.frames),
  });
  if (plan.do === "help") {
    await api.tabs.create({ url: plan.url });
    return { opened: true };
  }
  if (plan.do === "copy") return { path: plan.path };
  if (plan.do !== "open") return { refused: plan.refused };
  return openForNotice(record.url, plan.show, plan.next ? requestKey(sender.tab.id, plan.next) : key,
    { sender: record.sender, frames: record.frames });
}

// A frame's notice goes to the top frame of its tab, where notices show.
// It carries only texts made by the frame's content script and the names
// of buttons, which act through noticeAction.
export function relayNotice(message, sender) {
  if (typeof message.request !== "string" || !requestIdPattern.test(message.request)) return;
  api.tabs.sendMessage(sender.tab.id, { type: messages.noticeShow.type, request: message.request, state: message.state ?? null },
    { frameId: 0 }).catch(() => {
    // The top frame has no content script (its page was loaded before its
    // site was enabled): the frame's own notice is all there is.
  });
}

// The content script of the frame takes the menu's click as it takes one on
// the page, and the same check follows. Where it does not run, the page was
// loaded before its site was enabled: the toolbar button says to reload it.
export async function menuClicked(info, tab) {
  if (!Object.values(menuIds).includes(info.menuItemId) || tab?.id === undefined || tab.id < 0) return;
  const message = info.menuItemId === menuIds.path
    ? { type: messages.openContextPath.type, selectionText: info.selectionText }
    : { type: messages.openContextLink.type, linkUrl: info.linkUrl, show: info.menuItemId === menuIds.show };
  try {
    const handled = await api.tabs.sendMessage(tab.id, message, { frameId: info.frameId ?? 0 });
    if (handled) return;
  } catch {
    // No content script in that frame: the badge below says to reload.
  }
  await api.action.setBadgeText({ tabId: tab.id, text: "?" });
  await api.action.setTitle({ tabId: tab.id, title: getMessage("menuReload") });
}
