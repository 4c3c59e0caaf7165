// The "plan-link" message: what the host would do with a link, asked without
// doing it, so the extension can tell the user why a link was refused. Its
// answer is the open-link handler's own plan.
#pragma once

#include <string>

#include "link_plan.h"
#include "message.h"
#include "session.h"

namespace docbridge {

// Answers {"type":"link-plan","payload":PLAN}, PLAN being linkPlanPayload's.
// Nothing is started and the refusal is not logged again: the open-link
// request the extension asks about already logged it.
void handlePlanLinkMsg(Session& session, const Message& msg);

// The plan as a JSON object in text: {"verdict":"open","application":"word"}
// or {"verdict":"refused","code":"query-not-allowed"} (link_refusal.h's
// words). Readers ignore members they do not know, so more may follow.
std::string linkPlanPayload(const LinkPlan& plan);

}  // namespace docbridge
