// The host's main job: an "open-ms-link" message opens the linked Office
// document and is answered with "success", "error" or "timeout".
#pragma once

#include <chrono>

#include "message.h"
#include "session.h"

namespace docbridge {

// How long the host waits at most for a launch's outcome before it answers
// "timeout"; the launch goes on.
inline constexpr std::chrono::seconds openLinkWaitLimit{2};

void handleOpenMsLinkMsg(Session& session, const Message& msg);

}  // namespace docbridge
