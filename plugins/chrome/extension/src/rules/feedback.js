// What the user is told about a request to the desktop helper: for each
// reply it gives and each way the browser's channel to it fails, a first
// line that names the document ("Word started · Plan Q3.docx"), one
// sentence that says what went wrong and what to do, and, where it helps,
// details for IT. Only what the helper says is told: for a link it refused,
// the reason code of its plan. Commands are only in the details for IT, and
// are made of fixed text and this extension's id, never of anything a page
// wrote; so is everything else there.
import "../shared/notice_titles.js";

// The notice's first line for each kind of request: "<what happened> · <file>".
const { headings } = globalThis.docbridgeNoticeTitles;

// The browsers' own error texts for a native host
// (Chromium: https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging;
// Firefox reports every registration fault as "No such native application <name>":
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Native_messaging).
const channelErrors = [
  { outcome: "not-found", matches: (text) => text === "Specified native messaging host not found." },
  { outcome: "forbidden", matches: (text) => text === "Access to the specified native messaging host is forbidden." },
  { outcome: "exited", matches: (text) => text === "Native host has exited." },
  { outcome: "no-such-application", matches: (text) => text.startsWith("No such native application") },
  // A port that closed without a word from the browser: the helper ended.
  { outcome: "exited", matches: (text) => text === "" },
];

// What a reply or an error means, as one word:
//   success, answers (a test answered), timeout, refused, start-failed,
//   unexpected-reply, not-found, forbidden, exited, no-such-application, channel-error;
//   and for a link (opening.js): declined (the user did not agree to its
//   server), server-by-admin (a server only the administrator may allow),
//   no-answer (the helper said nothing in time, so nothing was opened),
//   helper-too-old (a helper from before folders was asked for one);
//   helper-outdated: a helper that says nothing of servers (one from before
//   plan-link), asked about a link the extension cannot read itself, or
//   found by the popup's check.
export function outcomeOf(request, result) {
  if (result.outdatedHelper) return "helper-outdated";
  if (result.declined) return "declined";
  if (result.adminDecides) return "server-by-admin";
  if (result.unanswered) return "no-answer";
  if (result.olderHelper) return "helper-too-old";
  if (result.noAnswer) return "timeout";
  if ("error" in result) {
    const text = String(result.error ?? "").trim();
    return channelErrors.find((entry) => entry.matches(text))?.outcome ?? "channel-error";
  }
  const reply = result.reply;
  const type = reply && typeof reply === "object" ? reply.type : undefined;
  if (request === "test") return type === "success" && typeof reply.payload === "string" ? "answers" : "unexpected-reply";
  if (type === "success") return "success";
  if (type === "timeout") return "timeout";
  if (type === "error" && reply.payload === "Link is invalid") return "refused";
  if (type === "error" && reply.payload === "Failed to start application") return "start-failed";
  return "unexpected-reply";
}

// The installer's diagnosis for this extension: Chromium ids are 32 letters
// a-p, Firefox add-on ids name@domain or {GUID}.
export function doctorCommand(extensionId) {
  const option = /^[a-p]{32}$/.test(extensionId) ? "--extension-id" : "--firefox-id";
  // A {GUID} id in double quotes: PowerShell reads bare braces as a script
  // block, and cmd passes double quotes on to no one.
  const id = /^\{[0-9a-fA-F-]+\}$/.test(extensionId) ? `"${extensionId}"` : extensionId;
  return `zelvora-docbridge-install doctor ${option} ${id}`;
}

// The links the helper refused lately, with their codes, from its log.
export const doctorRefusedCommand = "zelvora-docbridge-install doctor --refused";

// The helper's refusal codes (docs/diagnosing.md), grouped by what the user
// can make of them; any other code, and codes added later, read as "not a
// valid document link".
const refusalReasons = {
  "not-an-office-extension": "refusedNotOffice",
  "query-not-allowed": "refusedExtraParts",
  "fragment-not-allowed": "refusedExtraParts",
  "quote-or-control-character": "refusedCharacters",
  "path-control-character": "refusedCharacters",
  "file-server-not-allowed": "refusedServer",
  "file-server-form": "refusedServerForm",
  "file-server-policy-unreadable": "refusedPolicyUnreadable",
  "not-a-plain-file-url": "refusedPathForm",
  "path-dot-segment": "refusedPathForm",
  "path-dot-like-segment": "refusedPathForm",
  "path-trailing-dot-or-space": "refusedPathForm",
  "path-encoded-character": "refusedPathForm",
  "path-bad-escape": "refusedPathForm",
  "path-not-utf8": "refusedPathForm",
  "no-windows-path": "refusedPathForm",
  "windows-path-segment": "refusedPathForm",
  "windows-path-character": "refusedCharacters",
  "windows-path-undecodable": "refusedCharacters",
};
export const refusalReasonKey = (code) =>
  Object.prototype.hasOwnProperty.call(refusalReasons, code) ? refusalReasons[code] : "refusedInvalid";

const tones = {
  success: "success", answers: "success", timeout: "pending", declined: "info",
};

// What IT reads about a helper that says nothing of servers.
const outdatedForIt = (check) => message("helperOutdatedForIt", check("helper-outdated"));

// A message of _locales/*/messages.json with its substitutions.
const message = (key, ...args) => ({ key, args });

// --- The desktop helper's test (the popup) --------------------------------

// What the popup says about the helper's answer to test, and each way the
// channel to it fails.
function testTexts(outcome, result, doctor, extensionId) {
  const check = (code) => message("noticeForItCheck", code, extensionId, doctor);
  const reply = (code) => message("helperForItReply", JSON.stringify(result.reply ?? null), check(code));
  return {
    answers: [message("helperAnswers", result.reply?.payload ?? ""), message("helperAnswersDetail"), null],
    "helper-outdated": [message("helperOutdated"), message("helperOutdatedDetail"), outdatedForIt(check)],
    timeout: [message("channelNoAnswer"), message("channelNoAnswerDetail"), check("no-answer")],
    "unexpected-reply": [message("outcomeUnexpected"), message("outcomeUnexpectedDetail"), reply("unexpected-reply")],
    "not-found": [message("channelNotFound"), message("channelNotFoundDetail"), check("not-found")],
    forbidden: [message("channelForbidden"), message("channelForbiddenDetail"), check("forbidden")],
    exited: [message("channelExited"), message("channelExitedDetail"), check("exited")],
    "no-such-application": [message("channelNoApplication"), message("channelNoApplicationDetail"), check("no-such-application")],
    "channel-error": [message("channelError"), message("channelErrorDetail"),
      message("helperForItBrowserSaid", String(result.error ?? ""), check("channel-error"))],
  }[outcome] ?? [message("outcomeUnexpected"), message("outcomeUnexpectedDetail"), reply("unexpected-reply")];
}

// --- A document, a folder, a file to show (the notice) --------------------

// The refusal reasons whose fix is the page's (a link written wrong), not
// the IT department's.
const pageFaults = new Set(["refusedNotOffice", "refusedExtraParts", "refusedCharacters", "refusedPathForm", "refusedServerForm",
  "refusedInvalid"]);


// The file's name as the notice names it; a link without one (a share's
// root) reads as such.
const fileLabel = (fileName) => (fileName ? fileName : message("noticeNoName"));

// The one sentence that says what went wrong and what to do, and for IT
// what they need: [detail, for IT, the reason's message key].
function failureTexts(outcome, { kind, app, server, plan, doctor, extensionId }) {
  const check = (code) => message("noticeForItCheck", code, extensionId, doctor);
  switch (outcome) {
    case "refused": {
      if (plan?.verdict !== "refused") return [message("refusedNoReason"), message("refusedNoReasonForIt", doctor), "refusedNoReason"];
      const key = refusalReasonKey(plan.code);
      return [message(key), message("refusedForIt", plan.code, doctorRefusedCommand), key];
    }
    case "start-failed":
      return [kind === "office" ? message("noticeStartFailed", app) : message("noticeShellFailed"), check(outcome)];
    case "declined": return [message("noticeDeclined", server), null];
    case "server-by-admin": return [message("noticeServerByAdmin", server), message("refusedServerByAdminForIt")];
    case "not-found": return [message("noticeNotInstalled"), check(outcome)];
    case "forbidden": return [message("noticeNotAllowed"), check(outcome)];
    case "no-such-application": return [message("noticeNotReachable"), check(outcome)];
    case "exited": return [message("noticeStopped"), check(outcome)];
    case "no-answer": return [message("noticeNoAnswer"), check(outcome)];
    case "helper-too-old": return [message("noticeTooOld"), check(outcome)];
    case "helper-outdated": return [message("noticeHelperOutdated"), outdatedForIt(check)];
    case "channel-error": return [message("noticeChannelError"), check(outcome)];
    default: return [message("noticeUnexpected"), check("unexpected-reply")];
  }
}

// The outcomes after which the same request may be sent again.
const retryable = new Set(["start-failed", "exited", "no-answer", "channel-error", "unexpected-reply"]);

// What the notice offers, by name: "show-folder", "copy-path", "retry" only
// for a link the helper's plan accepted and whose server passed the server
// rule (never for a refused one), "copy-path" only where the plan named the
// Windows path; "help" where the fix is IT's and the administrator gave a
// help address.
function actionsFor(outcome, kind, accepted, hasPath, itFix, help) {
  const actions = [];
  if (accepted && (outcome === "success" || retryable.has(outcome))) {
    if (outcome !== "success") actions.push("retry");
    if (kind === "office") actions.push("show-folder");
    if (hasPath) actions.push("copy-path");
  }
  if (itFix && help?.url) actions.push("help");
  return actions;
}

function openFeedback(outcome, result, context) {
  const kind = context.kind ?? "office";
  const app = context.application ? message(`app_${context.application}`) : null;
  const file = fileLabel(context.fileName);
  const server = context.server ?? "";
  const heading = (state) => (kind === "office" && state !== "failed"
    ? message(headings.office[state], app, file) : message(headings[kind][state], file));
  if (outcome === "success" && context.outdated) {
    const check = (code) => message("noticeForItCheck", code, context.extensionId, doctorCommand(context.extensionId));
    return {
      title: heading("success"),
      detail: server ? message("noticeFromServerHelperOutdated", server) : message("noticeHelperNeedsUpdate"),
      forIt: outdatedForIt(check), itFix: true,
    };
  }
  if (outcome === "success") {
    return { title: heading("success"), detail: server ? message("noticeFromServer", server) : null, forIt: null, itFix: false };
  }
  if (outcome === "timeout") {
    return {
      title: heading("still"), detail: kind === "office" ? message("noticeStillStartingDetail", app) : message("noticeStillOpeningDetail"),
      forIt: null, itFix: false,
    };
  }
  const [detail, forIt, reason] = failureTexts(outcome, {
    kind, app, server, plan: context.plan, doctor: doctorCommand(context.extensionId), extensionId: context.extensionId,
  });
  return { title: heading("failed"), detail, forIt, itFix: outcome !== "declined" && !pageFaults.has(reason) };
}

// request: "open" (context: kind, "office" (the default), "folder" or
// "show"; application, fileName, plan, server: the name of the file server
// the link names, as shown to the user; accepted: the helper's plan
// accepted the link and its server passed the server rule; path: the
// helper's plan named the Windows path; outdated: the helper said nothing
// of servers (opening.js); help: the administrator's { url: whether a help
// address is set, contact }) or "test" (a result with outdatedHelper: a
// helper from before plan-link answered); context.extensionId: this
// extension's id.
// Gives { outcome, tone, title, detail, forIt, contact, actions }: messages
// (null: none) and the names of the notice's actions.
export function feedbackFor(request, result, context) {
  const outcome = outcomeOf(request, result);
  const tone = tones[outcome] ?? "error";
  if (request === "test") {
    const [title, detail, forIt] = testTexts(outcome, result, doctorCommand(context.extensionId), context.extensionId);
    return { outcome, tone, title, detail, forIt, contact: null, actions: [] };
  }
  const { title, detail, forIt, itFix } = openFeedback(outcome, result, context);
  const contact = itFix && context.help?.contact ? message("noticeContact", context.help.contact) : null;
  return {
    outcome, tone, title, detail, forIt, contact,
    actions: actionsFor(outcome, context.kind ?? "office", context.accepted === true, context.path === true, itFix, context.help),
  };
}

// The texts in the user's language. getMessage is the browser's
// i18n.getMessage; a substitution may itself be a message. A text that is
// not there is "".
export function renderFeedback(feedback, getMessage) {
  const render = (text) => (text
    ? getMessage(text.key, text.args.map((arg) => (arg && typeof arg === "object" ? render(arg) : String(arg)))) : "");
  return {
    outcome: feedback.outcome, tone: feedback.tone, title: render(feedback.title), detail: render(feedback.detail),
    forIt: render(feedback.forIt), contact: render(feedback.contact), actions: feedback.actions ?? [],
  };
}
