#include "server_zone_source.h"

#include <string>

#include "url_zone.h"

namespace docbridge {

ServerZone mapServerZone(std::string_view hostName) {
  const Result<unsigned long> zone = platform::mapUrlToZone("file://" + std::string(hostName) + "/");
  if (!zone) return ServerZone::unknown;
  switch (static_cast<platform::UrlZone>(*zone)) {
    case platform::UrlZone::intranet: return ServerZone::intranet;
    case platform::UrlZone::trusted: return ServerZone::trusted;
    default: return ServerZone::other;
  }
}

}  // namespace docbridge
