// The "plan-link" message: what the host would do with a link, asked without
// doing it, so the extension can tell the user why a link was refused. Its
// answer is the open-link handler's own plan. "plan-folder" and "plan-show"
// ask the same of the file URL of an "open-folder" and a "show-in-folder"
// request.
#pragma once

#include <optional>
#include <string>

#include "link_plan.h"
#include "server_standing.h"
#include "message.h"
#include "session.h"

namespace docbridge {

// Answers {"type":"link-plan","payload":PLAN}, PLAN being linkPlanPayload's.
// Nothing is started and the refusal is not logged again: the open-link
// request the extension asks about already logged it.
void handlePlanLinkMsg(Session& session, const Message& msg);
void handlePlanFolderMsg(Session& session, const Message& msg);
void handlePlanShowMsg(Session& session, const Message& msg);

// The plan as a JSON object in text: "verdict" ("open" or "refused"), then
// "application" ("word", "excel", "powerpoint") for an Office link, and
// "path" (the Windows path the file URL leads to: what the shell is given,
// and what the user may copy) for every link the host opens; or "code"
// (link_refusal.h's words); for a link whose file URL was read, "policy"
// (whether a file-server policy is in force); for one that names a server,
// "server" (FileLocation's spelling: decoded, ASCII letters in lower case)
// and "needsConsent", and without a policy "intranet" (server_standing.h).
// Readers ignore members they do not know, so more may follow.
std::string linkPlanPayload(const LinkPlan& plan, const std::optional<ServerStanding>& standing);

}  // namespace docbridge
