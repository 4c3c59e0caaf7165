#include "server_standing.h"

namespace docbridge {

std::optional<ServerStanding> serverStanding(const LinkPlan& plan, const ServerZoneSource& zoneOf) {
  const std::optional<std::string> server = plan.server();
  if (!server || !plan.policy) return std::nullopt;
  ServerStanding standing{*server, plan.policy->state != FileServerPolicy::State::absent, false, false};
  if (standing.policyInForce) return standing;
  const FileLocation& location = *plan.location;
  switch (location.serverKind) {
    case ServerKind::hostName:
      // A name without dots, as NetBIOS and DNS search lists resolve it in
      // the organisation.
      if (!location.hostName.contains('.')) {
        standing.intranet = true;
        break;
      }
      [[fallthrough]];
    case ServerKind::ipv4Address: {
      const ServerZone zone = zoneOf(location.hostName);
      standing.intranet = zone == ServerZone::intranet || zone == ServerZone::trusted;
      break;
    }
    case ServerKind::unicodeName: break;
  }
  standing.needsConsent = !standing.intranet;
  return standing;
}

}  // namespace docbridge
