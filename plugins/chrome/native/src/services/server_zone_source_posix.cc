#include "server_zone_source.h"

namespace docbridge {

// A test and demo platform: no zones.
ServerZone mapServerZone(std::string_view) { return ServerZone::unknown; }

}  // namespace docbridge
