// Whether opening a file on a server needs the user's consent first: Windows
// signs in to the server with the user's account, so only servers that are
// the intranet may be reached without asking. The intranet is what Windows
// maps to its local-intranet or trusted-sites zone (where administrators
// already say which servers are theirs) or a single-label name; everything
// else (names with dots, IP addresses) needs consent. While a file-server
// policy is in force the policy has decided and nothing is asked.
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
using ServerZoneSource = std::function<ServerZone(std::string_view server)>;

// A name without dots as NetBIOS and DNS search lists resolve it in the
// organisation: not all digits and not a 0x number (both are IPv4
// addresses), no ":" or brackets (IPv6), no "%" (escapes are not decoded).
// A WebDAV suffix ("@SSL", "@8080") is not part of the name.
bool isSingleLabelName(std::string_view server);

struct ServerStanding {
  std::string server;  // as the plan parsed it, escapes and all
  bool policyInForce = false;
  bool intranet = false;
  bool needsConsent = false;
};

// The standing of the server a plan names: nothing for a local file or a link
// refused before its file URL was read. The zone is asked only when the
// answer depends on it (a server, no policy, not a single label).
std::optional<ServerStanding> serverStanding(const LinkPlan& plan, const ServerZoneSource& zoneOf);

}  // namespace docbridge
