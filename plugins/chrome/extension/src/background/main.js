// The background's start: keeps the content script registered for the
// enabled sites and the context menu as the policy wants it
// (registration.js), asks the desktop helper about each link clicked
// (opening.js), and the user about a file server outside the intranet
// (question.js); the user's choices change only here (changes.js). Every
// message comes in through one router (router.js) and the one table of
// messages (shared/messages.js). It only answers events; nothing runs while
// idle.
import { api } from "../shared/api.js";
import { migrateUserServers } from "../stores/choices.js";
import { forgetServer, openHelp, setPathChips, setUserSite } from "./changes.js";
import { menuClicked, noticeAction, openClicked, relayNotice } from "./opening.js";
import { answered, questionPage, questionShown, windowClosed } from "./question.js";
import { injectAwaited, sync } from "./registration.js";
import { router } from "./router.js";

// Each message the background takes, by its name in shared/messages.js;
// who may send it is that table's.
api.runtime.onMessage.addListener(router({
  openLink: openClicked,
  noticeAction,
  noticeRelay: relayNotice,
  setUserSite,
  setPathChips,
  forgetServer,
  openHelp,
  question: questionShown,
  answer: answered,
}, {
  extensionId: api.runtime.id,
  extensionUrl: api.runtime.getURL(""),
  questionUrl: api.runtime.getURL(questionPage),
}));

// At install and at every update: an update replaces the registration the
// version before made with this version's files (registration.js).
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
api.contextMenus.onClicked.addListener(menuClicked);
// Firefox for Android has no windows: there the question cannot be asked,
// and a link that needs it does not open.
api.windows?.onRemoved.addListener(windowClosed);
