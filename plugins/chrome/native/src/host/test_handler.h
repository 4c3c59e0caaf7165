// The "test" message: the extension's way to tell that the host is installed
// and answering.
#pragma once

#include "message.h"
#include "session.h"

namespace docbridge {

// Answers {"type":"success","payload":"v1"}; the request's payload is ignored.
void handleTestMsg(Session& session, const Message& msg);

}  // namespace docbridge
