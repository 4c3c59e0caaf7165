// Where the host learns which zone the system puts a file server in (the
// rules decide what the zone means, server_standing.h). On Windows, the URL
// security zone of "file://HOST/" (the host name alone: only an ASCII name or
// an IPv4 address is asked about); other systems have none, and every server
// is `unknown` there, so only the single-label rule counts.
#pragma once

#include <string_view>

#include "server_standing.h"

namespace docbridge {

ServerZone mapServerZone(std::string_view hostName);

}  // namespace docbridge
