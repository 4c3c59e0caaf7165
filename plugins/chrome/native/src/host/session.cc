#include "session.h"

#include "log_text.h"
#include "platform.h"

namespace docbridge {

void Send(Session& session, const Message& msg) {
  if (auto sent = msg.Send(session.writer); !sent) {
    session.logger.log("Failed to send message: " + loggedValue(sent.error().text()) + "\nTerminating...\n");
    platform::exitProcess(1);
  }
}

}  // namespace docbridge
