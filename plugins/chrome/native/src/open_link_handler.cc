/*
 * Handles an open-ms-link message by validating the payload, passing the application kind and file
 * URL to runUrl, and replying to the host. Success, a time-out and any other failure each get
 * their own log line and reply. A link that fails validation is answered before anything is
 * launched.
 */
#include "open_link_handler.h"

#include "launcher.h"
#include "link_validation.h"
#include "log_text.h"

namespace docbridge {

void handleOpenMsLinkMsg(Host& host, const Message& msg) {
  host.logger.log("Received open-ms-link message");

  auto link = validateMsLink(msg.Payload);
  if (!link) {
    // The reason quotes the link: keep whatever it holds on one log line.
    host.logger.println({"Failed to validate url:", escapeControlCharacters(link.error().text())});
    Send(host, Message{"error", "Link is invalid"});
    return;
  }

  auto ran = runUrl(host.logger, link->officeApplication, link->fileUrl, openLinkWaitLimit);
  if (ran) {
    host.logger.log("Successfully handled link");
    Send(host, Message{"success", "Office file opened successfully"});
  } else if (isError(ran.error(), TimeoutReachedError())) {
    host.logger.log("Reached timeout for command, assume command is running fine");
    Send(host, Message{"timeout", "The timeout was reached while waiting for termination"});
  } else {
    // The failure text may quote the link, so control characters are escaped here too.
    host.logger.println({"Failed to start office:", escapeControlCharacters(ran.error().text())});
    Send(host, Message{"error", "Failed to start application"});
  }
}

}  // namespace docbridge
