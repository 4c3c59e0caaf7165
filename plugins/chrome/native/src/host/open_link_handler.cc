#include "open_link_handler.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "file_host_policy_source.h"
#include "launcher.h"
#include "link_validation.h"
#include "log_text.h"

namespace docbridge {
namespace {

// Each outcome of a launch, told in the log and answered: the one place
// where the two are decided.
void reportLaunch(Session& session, const LaunchOutcome& outcome) {
  const auto failedToStart = [&](const std::string& why) {
    session.logger.println({"Failed to start office:", loggedValue(why)});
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

// The last check of a link: the server its file URL names, if any, must be
// one the machine's policy allows.
Status checkFileHost(Session& session, std::string_view fileUrl) {
  FileHostVerdict verdict = checkFileHostPolicy(fileUrl);
  if (verdict.unreadable) {
    session.logger.println({"Cannot read the file host policy, only local files are allowed:",
                            loggedValue(*verdict.unreadable)});
  }
  return verdict.allowed;
}

}  // namespace

void handleOpenMsLinkMsg(Session& session, const Message& msg) {
  session.logger.log("Received open-ms-link message");

  auto link = validateMsLink(msg.Payload);
  if (link) {
    if (Status allowed = checkFileHost(session, link->fileUrl); !allowed) link = std::unexpected(allowed.error());
  }
  if (!link) {
    // The reason may quote the link: keep whatever it holds on one short log line.
    session.logger.println({"Failed to validate url:", loggedValue(link.error().text())});
    Send(session, Message{std::string(messageType::error), "Link is invalid"});
    return;
  }
  reportLaunch(session, runUrl(session.logger, link->officeApplication, link->fileUrl, openLinkWaitLimit));
}

}  // namespace docbridge
