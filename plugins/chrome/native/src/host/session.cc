#include "session.h"

#include "framing.h"
#include "log_text.h"
#include "this_process.h"

namespace docbridge {

void Send(Session& session, const Message& msg) {
  if (auto sent = Send(msg, session.writer); !sent) {
    session.logger.log("Failed to send message: " + loggedValue(sent.error().text()) + "\nTerminating...\n");
    platform::exitProcess(1);
  }
}

}  // namespace docbridge
