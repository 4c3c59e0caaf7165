// What the user is told about a request to the desktop helper: for each
// reply it gives and each way the browser's channel to it fails, a short
// title and what to do next. Only what the reply says is told; the helper
// writes its reasons to its own log, and the doctor command shows them.

// The browsers' own error texts for a native host
// (Chromium: https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging;
// Firefox reports every registration fault as "No such native application <name>":
// https://developer.mozilla.org/en-US/docs/Mozilla/Add-ons/WebExtensions/Native_messaging).
const channelErrors = [
  { outcome: "not-found", matches: (text) => text === "Specified native messaging host not found." },
  { outcome: "forbidden", matches: (text) => text === "Access to the specified native messaging host is forbidden." },
  { outcome: "exited", matches: (text) => text === "Native host has exited." },
  { outcome: "no-such-application", matches: (text) => text.startsWith("No such native application") },
];

// What a reply or an error means, as one word:
//   success, answers (a test answered), timeout, refused, start-failed,
//   unexpected-reply, not-found, forbidden, exited, no-such-application, channel-error.
export function outcomeOf(request, result) {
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
  return `zelvora-docbridge-install doctor ${option} ${extensionId}`;
}

// The same for one link the helper refused: it prints why. Users run it in
// a Windows command prompt, where double quotes keep "|" from piping; a link
// that holds a double quote itself cannot be written there (null).
export function doctorLinkCommand(link) {
  return link.includes('"') ? null : `zelvora-docbridge-install doctor --link "${link}"`;
}

const tones = {
  success: "success", answers: "success", timeout: "pending",
};

// A message of _locales/*/messages.json with its substitutions.
const message = (key, ...args) => ({ key, args });

// request: "open" (context: application, fileName, link) or "test";
// context.extensionId: this extension's id.
export function feedbackFor(request, result, context) {
  const outcome = outcomeOf(request, result);
  const app = context.application ? message(`app_${context.application}`) : null;
  const doctor = doctorCommand(context.extensionId);
  const linkCommand = doctorLinkCommand(context.link ?? "");
  const texts = {
    success: [message("outcomeSuccess", app), message("outcomeSuccessDetail", context.fileName ?? "")],
    answers: [message("helperAnswers", result.reply?.payload ?? ""), message("helperAnswersDetail")],
    timeout: [message("outcomeTimeout", app), message("outcomeTimeoutDetail", app)],
    refused: [message("outcomeRefused"),
      linkCommand === null ? message("outcomeRefusedSeeLog") : message("outcomeRefusedDetail", linkCommand)],
    "start-failed": [message("outcomeStartFailed", app), message("outcomeStartFailedDetail", app, doctor)],
    "unexpected-reply": [message("outcomeUnexpected"), message("outcomeUnexpectedDetail", JSON.stringify(result.reply ?? null), doctor)],
    "not-found": [message("channelNotFound"), message("channelNotFoundDetail", doctor)],
    forbidden: [message("channelForbidden"), message("channelForbiddenDetail", context.extensionId, doctor)],
    exited: [message("channelExited"), message("channelExitedDetail", doctor)],
    "no-such-application": [message("channelNoApplication"), message("channelNoApplicationDetail", context.extensionId, doctor)],
    "channel-error": [message("channelError"), message("channelErrorDetail", String(result.error ?? ""), doctor)],
  }[outcome];
  return { outcome, tone: tones[outcome] ?? "error", title: texts[0], detail: texts[1] };
}

// The texts in the user's language. getMessage is the browser's
// i18n.getMessage; a substitution may itself be a message.
export function renderFeedback(feedback, getMessage) {
  const render = ({ key, args }) =>
    getMessage(key, args.map((arg) => (arg && typeof arg === "object" ? render(arg) : String(arg))));
  return { outcome: feedback.outcome, tone: feedback.tone, title: render(feedback.title), detail: render(feedback.detail) };
}
