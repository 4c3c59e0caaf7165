#include "server_standing.h"

#include <algorithm>

#include "ascii.h"

namespace docbridge {
namespace {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// 0x1F, 0XC0A80001: inet_aton reads these as IPv4 addresses.
bool isHexNumber(std::string_view name) {
  return name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X') &&
         std::ranges::all_of(name.substr(2), isAsciiHexDigit);
}

}  // namespace

bool isSingleLabelName(std::string_view server) {
  const std::string_view name = server.substr(0, server.find('@'));
  if (name.empty() || std::ranges::any_of(name, [](char c) { return c == '.' || c == ':' || c == '[' || c == ']' || c == '%'; })) {
    return false;
  }
  return !std::ranges::all_of(name, isAsciiDigit) && !isHexNumber(name);
}

std::optional<ServerStanding> serverStanding(const LinkPlan& plan, const ServerZoneSource& zoneOf) {
  if (!plan.server || !plan.policy) return std::nullopt;
  ServerStanding standing{*plan.server, plan.policy->state != FileServerPolicy::State::absent, false, false};
  if (standing.policyInForce) return standing;
  if (isSingleLabelName(standing.server)) {
    standing.intranet = true;
  } else {
    const ServerZone zone = zoneOf(standing.server);
    standing.intranet = zone == ServerZone::intranet || zone == ServerZone::trusted;
  }
  standing.needsConsent = !standing.intranet;
  return standing;
}

}  // namespace docbridge
