#include "test_handler.h"

namespace docbridge {

void handleTestMsg(Session& session, const Message&) {
  session.logger.log("Received test message");
  Send(session, Message{std::string(messageType::success), "v1"});
}

}  // namespace docbridge
