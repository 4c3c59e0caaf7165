#include "file_server_policy.h"

#include <algorithm>

#include "ascii.h"
#include "link_refusal.h"

namespace docbridge {

Status checkFileServer(const FileServerPolicy& policy, std::string_view server) {
  const auto listed = [&](const std::string& name) { return !name.empty() && equalsIgnoringAsciiCase(name, server); };
  switch (policy.state) {
    case FileServerPolicy::State::absent: return {};
    case FileServerPolicy::State::listed:
      if (std::ranges::any_of(policy.allowedServers, listed)) return {};
      break;
    case FileServerPolicy::State::unreadable: return refuseLink(LinkRefusal::fileServerPolicyUnreadable, server);
  }
  return refuseLink(LinkRefusal::fileServerNotAllowed, server);
}

Status checkFileServerPolicy(const FileServerPolicy& policy, const FileLocation& location) {
  if (location.form == FileLocation::Form::drive) return {};
  return checkFileServer(policy, location.server);
}

}  // namespace docbridge
