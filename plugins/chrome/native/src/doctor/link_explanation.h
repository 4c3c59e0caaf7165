// `doctor --link LINK [--as folder|show]`: what the host would do with a
// link, shown and never done. It asks the host's own plan (planLink) and the
// launcher's own `open` or the shell's own words for its call, so it cannot
// tell a different story from the host's.
#pragma once

#include <string>
#include <vector>

#include "file_server_policy_source.h"
#include "link_plan.h"
#include "server_zone_source.h"

namespace docbridge::doctor {

struct LinkVerdict {
  bool accepted = false;
  // "file server policy: ...", for a server "server: ..." and "consent:
  // ..." (what plan-link answers, server_standing.h), the lines the host's
  // log would show ("log: ..."), "accepted" or "refused" with "reason:
  // <code>" (link_refusal.h), for a link it opens "path: ..." (the Windows
  // path its file URL leads to), the application and the PowerShell command
  // that would run, or for a folder or a file to show the shell's call
  // ("shell: ...", platform::shellCallText); each escaped (log_text.h's
  // escapedText), ready to print.
  std::vector<std::string> lines;
};
LinkVerdict explainLink(const std::string& link, LinkKind kind = LinkKind::office,
                        const FileServerPolicySource& readPolicy = readFileServerPolicy,
                        const ServerZoneSource& zoneOf = mapServerZone);

}  // namespace docbridge::doctor
