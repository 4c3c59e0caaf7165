// The background: keeps the content script registered for the enabled sites
// and the context menu as the policy wants it, and asks the desktop helper
// about each link clicked, and the user about a file server outside the
// intranet. It only answers events; nothing runs while idle.
import "./office_extensions.js";
import "./link.js";
import { api } from "./api.js";
import { contentScriptFiles, contentScriptId, framesToInject } from "./content_scripts.js";
import { feedbackFor, renderFeedback } from "./feedback.js";
import { talkToHelper } from "./native.js";
import { joinRepeats, openLink, pathToCopy, requestFor } from "./opening.js";
import { helpOf } from "./help.js";
import {
  answerMessage, clickRefusal, forgetServerMessage, fromExtensionPage, noticeActionPlan, openHelpMessage, openLinkMessage,
  pathChipsMessage, questionMessage, requestIdPattern, userServersChanged, userSiteMessage, userSitesChanged,
} from "./sender.js";
import { serverLabel, serverNames } from "./servers.js";
import {
  changeUserServer, changeUserSite, migrateUserServers, readUserPathChips, readUserServers, readUserSites, writeUserPathChips,
} from "./site-store.js";
import { enabledSites, siteCovers, siteOfUrl, sitePattern, userSitesFrom } from "./sites.js";
import { addRecent, hasAccess, readManagedPolicy } from "./state.js";

const { fileLinkFor, linkTarget } = globalThis.docbridgeLink;

const menuId = "docbridge-open";
const showMenuId = "docbridge-show";
const pathMenuId = "docbridge-open-path";

const getMessage = (key, substitutions) => api.i18n.getMessage(key, substitutions);

// --- Sites --------------------------------------------------------------

// The sites the extension acts on now: enabled, and with host access; and
// the policy they come from.
async function activeSites() {
  const [policy, userSites] = await Promise.all([readManagedPolicy(), readUserSites()]);
  const sites = enabledSites(policy, userSites);
  const access = await Promise.all(sites.map(hasAccess));
  return { policy, sites: sites.filter((_, index) => access[index]) };
}

// Registers the content script for exactly the enabled sites this
// extension has host access to, in every frame, or unregisters it when
// there are none, and shows the context menu unless the policy hides it.
// Nothing changes before the policy was read: Chromium answers that only a
// few seconds after it started, and an unanswered read is not "no sites".
// Registrations outlive the browser session
// (persistAcrossSessions defaults to true:
// https://developer.chrome.com/docs/extensions/reference/api/scripting#type-RegisteredContentScript),
// so this runs when something changed, not at every start of the worker.
// A change of the sites or the files updates the one registration in place
// (https://developer.chrome.com/docs/extensions/reference/api/scripting#method-updateContentScripts,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/scripting/updateContentScripts);
// it is registered when the first site comes and unregistered when the last
// one goes, as a registration cannot have no matches.
// The Open chip beside paths written as text (chip.js) is part of the
// content script only while both the administrator and the user leave it
// on: where it is off, no pointer is watched at all. Pages loaded before a
// change keep what they had until they are reloaded.
async function syncSites() {
  const [{ policy, sites }, chips] = await Promise.all([activeSites(), chipsOn()]);
  const matches = [...new Set(sites.map(sitePattern))].sort();
  const js = contentScriptFiles(chips);

  await syncMenu(policy, matches, chips);
  const registered = await api.scripting.getRegisteredContentScripts({ ids: [contentScriptId] });
  const current = registered[0];
  if (!current) {
    if (matches.length) {
      await api.scripting.registerContentScripts([{ id: contentScriptId, js, matches, allFrames: true, runAt: "document_start" }]);
    }
  } else if (!matches.length) {
    await api.scripting.unregisterContentScripts({ ids: [contentScriptId] });
  } else if (JSON.stringify([...current.matches].sort()) !== JSON.stringify(matches)
      || JSON.stringify(current.js) !== JSON.stringify(js)) {
    await api.scripting.updateContentScripts([{ id: contentScriptId, js, matches }]);
  }
}

// Whether the Open chip is part of the content script: neither the
// administrator nor the user turned it off.
async function chipsOn() {
  const [policy, userChips] = await Promise.all([readManagedPolicy(), readUserPathChips()]);
  return policy.pathChips && userChips;
}

// The page the popup was opened on gets the content script at once when the
// user switches its site on, so the switch needs no reload. The popup's
// activeTab grant, and the host access the user just gave, let the
// background inject it
// (https://developer.chrome.com/docs/extensions/develop/concepts/activeTab,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/activeTab_permission,
// https://developer.chrome.com/docs/extensions/reference/api/scripting#method-executeScript,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/scripting/executeScript):
// into the frames on enabled sites that do not have it yet (a page whose
// site was switched off and on again keeps the one it has), as the
// registration would have at the page's load. The tab must still show a
// page of the site.
async function injectInto(tabId, site) {
  const [{ sites }, chips, tab] = await Promise.all([activeSites(), chipsOn(), api.tabs.get(tabId)]);
  const enabled = (url) => {
    const at = siteOfUrl(url ?? "");
    return at !== null && sites.some((listed) => siteCovers(listed, at));
  };
  if (!sites.some((listed) => siteCovers(listed, site)) || !enabled(tab.url)) return;
  const frames = await api.scripting.executeScript({
    target: { tabId, allFrames: true },
    func: () => ({ url: location.href, loaded: globalThis.docbridgeContent === true }),
  });
  const frameIds = framesToInject(frames, enabled);
  if (frameIds.length) await api.scripting.executeScript({ target: { tabId, frameIds }, files: contentScriptFiles(chips) });
}

// Tabs waiting for the user's answer to the access request for their site,
// by the site's pattern: the popup tells the background before the browser
// asks, as Firefox may close the popup meanwhile.
const awaitingAccess = new Map();

function injectOnceAllowed(tabId, site) {
  const pattern = sitePattern(site);
  awaitingAccess.set(pattern, { tabId, site });
  return hasAccess(site).then((granted) => (granted ? injectAwaited(pattern) : undefined));
}

function injectAwaited(pattern) {
  const waiting = awaitingAccess.get(pattern);
  if (!waiting || !awaitingAccess.delete(pattern)) return Promise.resolve();
  return injectInto(waiting.tabId, waiting.site).catch((error) => {
    console.info("DocBridge: the open page did not get the content script; it gets it when reloaded:", error);
  });
}

// The menu is offered on the enabled sites alone (documentUrlPatterns:
// https://developer.chrome.com/docs/extensions/reference/api/contextMenus,
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/API/menus/create);
// its click goes through the frame's content script and is checked as a
// click on the page is.
// "Open this path" is offered for a selection (contexts "selection") where
// paths written as text are opened at all.
async function syncMenu(policy, matches, chips) {
  await api.contextMenus.removeAll();
  if (!policy.showContextMenu || !matches.length) return;
  // No targetUrlPatterns: they are match patterns, which cannot name the
  // ms-word:, ms-excel: and ms-powerpoint: schemes; a link that is not an
  // Office document gets a notice saying so.
  api.contextMenus.create({ id: menuId, title: getMessage("menuOpen"), contexts: ["link"], documentUrlPatterns: matches });
  api.contextMenus.create({ id: showMenuId, title: getMessage("menuShow"), contexts: ["link"], documentUrlPatterns: matches });
  if (chips) {
    api.contextMenus.create({ id: pathMenuId, title: getMessage("menuOpenPath"), contexts: ["selection"], documentUrlPatterns: matches });
  }
}

// One update at a time, each reading the state afresh.
let syncing = Promise.resolve();
function sync() {
  syncing = syncing.then(syncSites, syncSites).catch((error) => {
    console.error("DocBridge: could not register the content script:", error);
  });
  return syncing;
}

api.runtime.onInstalled.addListener(sync);
// The servers the user agreed to, as older versions kept them, in the
// helper's one spelling.
api.runtime.onInstalled.addListener(() => migrateUserServers().catch((error) => {
  console.error("DocBridge: could not rewrite the servers the user agreed to:", error);
}));
// Firefox reads its managed-storage policy only at start-up.
api.runtime.onStartup.addListener(sync);
api.permissions.onAdded.addListener((added) => {
  sync().then(() => Promise.all((added?.origins ?? []).map(injectAwaited)));
});
api.permissions.onRemoved.addListener(sync);
api.storage.onChanged.addListener((changes, area) => {
  if (area === "managed") sync();
});
const fromOwnPage = (sender) => fromExtensionPage(sender, api.runtime.id, api.runtime.getURL(""));

// The user's switch for the Open chip, from the options page: written, then
// the content script follows. The answer is true once both are done.
api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== pathChipsMessage || typeof message.on !== "boolean" || !fromOwnPage(sender)) return false;
  writeUserPathChips(message.on).then(sync).then(() => sendResponse(true), (error) => sendResponse({ failed: String(error) }));
  return true;
});

// The user's list changes here alone, at the request of the popup or the
// options page, one change at a time; then the content script follows, the
// tab the popup was opened on gets it (once the site has host access), and
// the extension's open pages are told.
let changing = Promise.resolve();
function changeSite(text, on, tabId) {
  const [site] = userSitesFrom([text]);
  if (!site) return Promise.resolve(false);
  const change = changing.then(() => changeUserSite(site, on));
  changing = change.catch(() => {});
  return change.then(async () => {
    await sync();
    // Answered once the open page has the content script (when the site
    // has access already), so that a click right after the switch is taken.
    if (on && Number.isInteger(tabId)) await injectOnceAllowed(tabId, site).catch(() => {});
    api.runtime.sendMessage({ type: userSitesChanged }).catch(() => {});
    return true;
  });
}

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== userSiteMessage || typeof message.site !== "string" || typeof message.on !== "boolean") return false;
  if (!fromOwnPage(sender)) return false;
  changeSite(message.site, message.on, message.tabId).then(sendResponse, (error) => sendResponse({ failed: String(error) }));
  return true;
});

// The administrator's help address, opened in a tab at the request of the
// popup or the options page: the address is read here, from the policy, and
// only an https: or mailto: one is opened (help.js); the page sends none.
api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== openHelpMessage || !fromOwnPage(sender)) return false;
  readManagedPolicy().then((policy) => {
    const { url } = helpOf(policy);
    return url ? api.tabs.create({ url }).then(() => true) : false;
  }).then(sendResponse, (error) => sendResponse({ failed: String(error) }));
  return true;
});

// --- File servers --------------------------------------------------------

// The user's agreements change here alone: given in the question window,
// taken back from the options page; then the extension's open pages are told.
let agreeing = Promise.resolve();
function changeServer(server, on) {
  const change = agreeing.then(() => changeUserServer(server, on));
  agreeing = change.catch(() => {});
  return change.then(() => {
    api.runtime.sendMessage({ type: userServersChanged }).catch(() => {});
    return true;
  });
}

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== forgetServerMessage || typeof message.server !== "string") return false;
  if (!fromOwnPage(sender)) return false;
  changeServer(message.server, false).then(sendResponse, (error) => sendResponse({ failed: String(error) }));
  return true;
});

// The question to the user: a window of the extension's own
// (consent/consent.html, which no web page can load or reach: it is not a
// web-accessible resource), one per server at a time. Closing it is Cancel.
const questionPage = "consent/consent.html";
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

function askUser(server, about) {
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
    if (question.windowId !== null) api.windows.remove(question.windowId).catch(() => {});
  });
}

function bringToFront(question) {
  if (question.windowId !== null) api.windows.update(question.windowId, { focused: true }).catch(() => {});
}

function focusQuestionFor(link) {
  for (const question of questions.values()) if (question.link === link) bringToFront(question);
}

// Firefox for Android has no windows: there the question cannot be asked,
// and a link that needs it does not open.
api.windows?.onRemoved.addListener((windowId) => {
  for (const question of questions.values()) if (question.windowId === windowId) question.answer(false);
});

// The question window's own messages: only from this extension's question page.
const fromQuestionPage = (sender) => fromExtensionPage(sender, api.runtime.id, api.runtime.getURL(questionPage));

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== questionMessage || !fromQuestionPage(sender)) return false;
  const question = questions.get(message.id);
  sendResponse(question ? { ...serverNames(question.server), fileName: question.fileName } : null);
  return false;
});

api.runtime.onMessage.addListener((message, sender) => {
  if (message?.type !== answerMessage || !fromQuestionPage(sender)) return false;
  questions.get(message.id)?.answer(message.open);
  return false;
});

// --- Links --------------------------------------------------------------

let recording = Promise.resolve();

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
  recording = recording.then(() => addRecent({
    time: Date.now(), key, ...again, fileName: target.fileName, application,
    outcome: feedback.outcome, tone: feedback.tone, title: feedback.title, detail: feedback.detail, forIt: feedback.forIt,
  })).catch(() => {});
  return { feedback, accepted, path };
}

// Why the page of `sender` may not have its links opened now, or null
// (sender.js clickRefusal, with the sites enabled at this moment).
async function pageRefusal(sender, frames) {
  const { sites } = await activeSites();
  return clickRefusal({ sender, extensionId: api.runtime.id, extensionUrl: api.runtime.getURL(""), frames, sites });
}

// --- The requests the notices name -----------------------------------------

// What the background keeps of each request a notice shows, by its tab and
// the id the content script gave it, so that the notice's buttons act on
// what was clicked and not on anything the page says later: in session
// storage, which content scripts cannot read and which ends with the
// browser; the newest `requestLimit` are kept.
const requestPrefix = "request ";
const requestIndex = "requests";
const requestLimit = 50;
let keeping = Promise.resolve();

const requestKey = (sender, id) => `${requestPrefix}${sender.tab.id} ${id}`;

function keepRequest(key, record) {
  keeping = keeping.then(async () => {
    const { [requestIndex]: index = [] } = await api.storage.session.get(requestIndex);
    const kept = [...index.filter((one) => one !== key), key];
    const gone = kept.slice(0, -requestLimit);
    await api.storage.session.set({ [key]: record, [requestIndex]: kept.slice(-requestLimit) });
    if (gone.length) await api.storage.session.remove(gone);
  }).catch(() => {});
  return keeping;
}

async function requestOf(key) {
  const stored = await api.storage.session.get(key).catch(() => ({}));
  return stored[key] ?? null;
}

// Opens a link for a request of a notice and keeps what its buttons need.
// The sender, and the frames it gave, are kept as they were at the click,
// to be checked again when a button asks.
async function openForNotice(url, show, key, origin) {
  const opened = await openClickedLink(url, show);
  if (!opened) return { refused: "not-a-file" };
  if (key) {
    await keepRequest(key, { url, show, kind: requestFor(fileLinkFor(url), show).kind, accepted: opened.accepted,
      path: opened.path, ...origin });
  }
  return opened.feedback;
}

// A click the content script took: opened only when the frame, the tab's
// page and the frames between are on sites enabled at this moment
// (sender.js); or a document the popup opens again. The link is the page's href attribute, resolved against the
// frame's own address: a <base href="file://..."> that markup slipped into
// an http(s) page turns no relative link into a file link.
async function openClicked(message, sender) {
  const refusal = await pageRefusal(sender, message.frames);
  if (refusal) {
    console.info(`DocBridge: a click in ${sender.origin} was not taken: ${refusal}`);
    return { refused: refusal };
  }
  const id = typeof message.request === "string" && requestIdPattern.test(message.request) ? message.request : null;
  const origin = {
    sender: { id: sender.id, origin: sender.origin, frameId: sender.frameId, url: sender.url }, frames: message.frames,
  };
  return openForNotice(linkTarget(message.href, sender.url), message.show === true, id && requestKey(sender, id), origin);
}

// A button of a notice (content.js, in the top frame): checked as a click
// is, for the frame that asks and for the frame where the link was clicked,
// with the sites enabled now; then it acts on the request the background
// kept, never on anything the page could give (sender.js noticeActionPlan).
// "Try again" is told in the same notice, "Show in folder" in a new one.
async function noticeAction(message, sender) {
  if (!requestIdPattern.test(String(message.request))) return { refused: "no-request" };
  const key = requestKey(sender, message.request);
  const [record, policy, { sites }] = await Promise.all([requestOf(key), readManagedPolicy(), activeSites()]);
  const refusal = (from, frames) => clickRefusal({
    sender: from, extensionId: api.runtime.id, extensionUrl: api.runtime.getURL(""), frames, sites,
  });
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
  return openForNotice(record.url, plan.show, plan.next ? requestKey(sender, plan.next) : key,
    { sender: record.sender, frames: record.frames });
}

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== "notice-action" || sender.id !== api.runtime.id || !sender.tab) return false;
  noticeAction(message, sender).then(sendResponse, (error) => sendResponse({ failed: String(error) }));
  return true;
});

// A frame's notice goes to the top frame of its tab, where notices show.
// It carries only texts made by the frame's content script and the names
// of buttons, which act through noticeAction.
api.runtime.onMessage.addListener((message, sender) => {
  if (message?.type !== "notice-relay" || sender.id !== api.runtime.id || !sender.tab || !sender.frameId) return false;
  if (typeof message.request !== "string" || !requestIdPattern.test(message.request)) return false;
  api.tabs.sendMessage(sender.tab.id, { type: "notice-show", request: message.request, state: message.state ?? null },
    { frameId: 0 }).catch(() => {});
  return false;
});

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type !== openLinkMessage || typeof message.href !== "string") return false;
  openClicked(message, sender).then(sendResponse, (error) => sendResponse({ failed: String(error) }));
  return true;
});

// The content script of the frame takes the menu's click as it takes one on
// the page, and the same check follows. Where it does not run, the page was
// loaded before its site was enabled: the toolbar button says to reload it.
api.contextMenus.onClicked.addListener(async (info, tab) => {
  if (![menuId, showMenuId, pathMenuId].includes(info.menuItemId) || tab?.id === undefined || tab.id < 0) return;
  const message = info.menuItemId === pathMenuId
    ? { type: "open-context-path", selectionText: info.selectionText }
    : { type: "open-context-link", linkUrl: info.linkUrl, show: info.menuItemId === showMenuId };
  try {
    const handled = await api.tabs.sendMessage(tab.id, message, { frameId: info.frameId ?? 0 });
    if (handled) return;
  } catch {
    // No content script in that frame.
  }
  await api.action.setBadgeText({ tabId: tab.id, text: "?" });
  await api.action.setTitle({ tabId: tab.id, title: getMessage("menuReload") });
});
