// Whether opening a file on a server needs the user's consent first: Windows
// signs in to the server with the user's account, so only servers that are
// the intranet may be reached without asking. The intranet is what Windows
// maps to its local-intranet or trusted-sites zone (where administrators
// already say which servers are theirs) or a single-label ASCII name;
// everything else (names with dots, IPv4 addresses, names outside ASCII)
// needs consent. While a file-server policy is in force the policy has
// decided and nothing is asked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link_plan.h"

namespace docbridge {

// The zone Windows maps "file://SERVER/" to; `unknown` where there is no such
// mapping (other systems) or it cannot be asked.
enum class ServerZone { unknown, intranet, trusted, other };
using ServerZoneSource = std::function<ServerZone(std::string_view hostName)>;

struct ServerStanding {
  std::string server;  // FileLocation's spelling: decoded, ASCII letters in lower case
  bool policyInForce = false;
  bool intranet = false;
  bool needsConsent = false;
};

// The standing of the server a plan names: nothing for a local file or a link
// refused before its file URL was read. The zone is asked, about the host
// name alone (a WebDAV suffix is no part of it), only when the answer depends
// on it: a server, no policy, an ASCII name with dots or an IPv4 address. A
// name outside ASCII is never asked about: how Windows writes such a name
// for the lookup depends on its configuration, so no mapping of ours can be
// sure to match it.
std::optional<ServerStanding> serverStanding(const LinkPlan& plan, const ServerZoneSource& zoneOf);

}  // namespace docbridge
