// What the user is told about a request to the desktop helper: for each
// reply it gives and each way the browser's channel to it fails, a short
// title, what to do next and, where it helps, details for IT. Only what the
// helper says is told: for a link it refused, the reason code of its plan.
// A command the user is told to run is made of fixed text and this
// extension's id only, never of anything a page wrote.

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
//   helper-too-old (a helper from before folders was asked for one).
export function outcomeOf(request, result) {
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

// A message of _locales/*/messages.json with its substitutions.
const message = (key, ...args) => ({ key, args });

// The title for a document the user is told about: by its name where it has one.
const documentTitle = (fileName, named, nameless) => (fileName ? message(named, fileName) : message(nameless));

// A refused link: which document, why in the user's words and, for IT, the
// helper's code. plan: what the helper's plan-link said (native.js
// linkPlanOf); without a refusal in it (an older helper) the reason is not
// known here.
function refusedTexts(title, plan, doctor) {
  if (plan?.verdict !== "refused") return [title, message("refusedNoReason"), message("refusedNoReasonForIt", doctor)];
  return [title, message(refusalReasonKey(plan.code)), message("refusedForIt", plan.code, doctorRefusedCommand)];
}

// What is told differently for an Office document opened, a folder opened
// and a file shown in its folder: when it worked, took long, could not
// start, and the title of a refusal.
function kindTexts(kind, { app, server, fileName, doctor }) {
  if (kind === "folder" || kind === "show") {
    const folder = kind === "folder";
    return {
      success: server ? message(folder ? "folderOpenedFrom" : "shownInFolderFrom", server)
        : message(folder ? "folderOpened" : "shownInFolder"),
      timeout: [message("shellTimeout"), message("shellTimeoutDetail")],
      "start-failed": [message(folder ? "folderFailed" : "showFailed"), message("shellFailedDetail", doctor)],
      refused: folder ? documentTitle(fileName, "folderRefusedFile", "folderRefused")
        : documentTitle(fileName, "showRefusedFile", "showRefused"),
    };
  }
  return {
    success: server ? message("outcomeSuccessFrom", app, server) : message("outcomeSuccess", app),
    timeout: [message("outcomeTimeout", app), message("outcomeTimeoutDetail", app)],
    "start-failed": [message("outcomeStartFailed", app), message("outcomeStartFailedDetail", app, doctor)],
    refused: documentTitle(fileName, "outcomeRefusedFile", "outcomeRefused"),
  };
}

// request: "open" (context: kind, "office" (the default), "folder" or
// "show"; application, fileName, plan, server: the name of the file server
// the link names, as shown to the user) or "test"; context.extensionId:
// this extension's id.
export function feedbackFor(request, result, context) {
  const outcome = outcomeOf(request, result);
  const app = context.application ? message(`app_${context.application}`) : null;
  const doctor = doctorCommand(context.extensionId);
  const server = context.server ?? "";
  const byKind = kindTexts(context.kind, { app, server, fileName: context.fileName, doctor });
  const texts = {
    success: [byKind.success, message("outcomeSuccessDetail", context.fileName ?? "")],
    declined: [documentTitle(context.fileName, "outcomeDeclinedFile", "outcomeDeclined"), message("outcomeDeclinedDetail", server)],
    "server-by-admin": [documentTitle(context.fileName, "outcomeRefusedFile", "outcomeRefused"),
      message("refusedServerByAdmin", server), message("refusedServerByAdminForIt", server)],
    "no-answer": [message("channelNoAnswer"), message("channelNoAnswerDetail", doctor)],
    "helper-too-old": [message("helperTooOld"), message("helperTooOldDetail", doctor)],
    answers: [message("helperAnswers", result.reply?.payload ?? ""), message("helperAnswersDetail")],
    timeout: byKind.timeout,
    refused: refusedTexts(byKind.refused, context.plan, doctor),
    "start-failed": byKind["start-failed"],
    "unexpected-reply": [message("outcomeUnexpected"), message("outcomeUnexpectedDetail", JSON.stringify(result.reply ?? null), doctor)],
    "not-found": [message("channelNotFound"), message("channelNotFoundDetail", doctor)],
    forbidden: [message("channelForbidden"), message("channelForbiddenDetail", context.extensionId, doctor)],
    exited: [message("channelExited"), message("channelExitedDetail", doctor)],
    "no-such-application": [message("channelNoApplication"), message("channelNoApplicationDetail", context.extensionId, doctor)],
    "channel-error": [message("channelError"), message("channelErrorDetail", String(result.error ?? ""), doctor)],
  }[outcome];
  return { outcome, tone: tones[outcome] ?? "error", title: texts[0], detail: texts[1], forIt: texts[2] ?? null };
}

// The texts in the user's language. getMessage is the browser's
// i18n.getMessage; a substitution may itself be a message.
export function renderFeedback(feedback, getMessage) {
  const render = ({ key, args }) =>
    getMessage(key, args.map((arg) => (arg && typeof arg === "object" ? render(arg) : String(arg))));
  return {
    outcome: feedback.outcome, tone: feedback.tone, title: render(feedback.title), detail: render(feedback.detail),
    forIt: feedback.forIt ? render(feedback.forIt) : "",
  };
}
