#include "open_link_handler.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "launcher.h"
#include "link_plan.h"
#include "log_text.h"

namespace docbridge {
namespace {

// What each kind of request says where the kinds differ.
struct KindTexts {
  std::string_view request;       // the message type, named in the log's first line
  std::string_view done;          // the success reply's payload
  std::string_view startFailure;  // the log's words before why nothing started
};
constexpr KindTexts officeTexts{messageType::openMsLink, "Office file opened successfully", startFailureLogText};
constexpr KindTexts folderTexts{messageType::openFolder, "Folder opened successfully", shellFailureLogText};
constexpr KindTexts showTexts{messageType::showInFolder, "File shown in its folder", shellFailureLogText};

const KindTexts& textsFor(LinkKind kind) {
  switch (kind) {
    case LinkKind::office: return officeTexts;
    case LinkKind::folder: return folderTexts;
    case LinkKind::showInFolder: return showTexts;
  }
  return officeTexts;
}

// Each outcome of a launch, told in the log and answered: the one place
// where the two are decided.
void reportLaunch(Session& session, const LaunchOutcome& outcome, const KindTexts& texts) {
  const auto failedToStart = [&](const std::string& why) {
    session.logger.println({texts.startFailure, loggedValue(why)});
    Send(session, Message{std::string(messageType::error), "Failed to start application"});
  };
  std::visit(
      [&](const auto& what) {
        using Kind = std::decay_t<decltype(what)>;
        if constexpr (std::is_same_v<Kind, TimeoutReached>) {
          session.logger.log("Reached timeout for command, assume command is running fine");
          Send(session, Message{std::string(messageType::timeout), "The timeout was reached while waiting for termination"});
        } else if constexpr (std::is_same_v<Kind, Exited>) {
          if (what.status == 0) {
            session.logger.log("Successfully handled link");
            Send(session, Message{std::string(messageType::success), std::string(texts.done)});
            return;
          }
          session.logger.log("Failed to start process. Please read " + std::string(commandLogName) +
                             " for more information");
          failedToStart("exit status " + std::to_string(what.status));
        } else {
          failedToStart(what.error.text());
        }
      },
      outcome);
}

// Every kind takes the same road: the plan, its log lines, then the launch
// or the shell's call, with the same wait.
void handleLink(Session& session, const Message& msg, LinkKind kind) {
  const KindTexts& texts = textsFor(kind);
  session.logger.log("Received " + std::string(texts.request) + " message");

  const LinkPlan plan = planLink(msg.Payload, session.fileServerPolicy, kind);
  // A reason may quote the link: keep whatever it holds on one short log line.
  for (const PlanLogLine& line : planLogLines(plan)) session.logger.println({line.text, loggedValue(line.value)});
  if (!plan.accepted()) {
    Send(session, Message{std::string(messageType::error), "Link is invalid"});
    return;
  }
  const LaunchOutcome outcome =
      plan.open ? runUrl(session.logger, plan.open->officeApplication, plan.open->fileUrl, session.launchWaitLimit)
                : runShell(session.shell, *plan.shell, session.launchWaitLimit);
  reportLaunch(session, outcome, texts);
}

}  // namespace

void handleOpenMsLinkMsg(Session& session, const Message& msg) { handleLink(session, msg, LinkKind::office); }
void handleOpenFolderMsg(Session& session, const Message& msg) { handleLink(session, msg, LinkKind::folder); }
void handleShowInFolderMsg(Session& session, const Message& msg) { handleLink(session, msg, LinkKind::showInFolder); }

}  // namespace docbridge
