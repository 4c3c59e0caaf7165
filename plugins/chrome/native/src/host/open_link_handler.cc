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

// Each outcome of a launch, told in the log and answered: the one place
// where the two are decided.
void reportLaunch(Session& session, const LaunchOutcome& outcome) {
  const auto failedToStart = [&](const std::string& why) {
    session.logger.println({startFailureLogText, loggedValue(why)});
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
            Send(session, Message{std::string(messageType::success), "Office file opened successfully"});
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

}  // namespace

void handleOpenMsLinkMsg(Session& session, const Message& msg) {
  session.logger.log("Received open-ms-link message");

  const LinkPlan plan = planLink(msg.Payload, session.fileServerPolicy);
  // A reason may quote the link: keep whatever it holds on one short log line.
  for (const PlanLogLine& line : planLogLines(plan)) session.logger.println({line.text, loggedValue(line.value)});
  if (!plan.open) {
    Send(session, Message{std::string(messageType::error), "Link is invalid"});
    return;
  }
  reportLaunch(session, runUrl(session.logger, plan.open->officeApplication, plan.open->fileUrl, openLinkWaitLimit));
}

}  // namespace docbridge
