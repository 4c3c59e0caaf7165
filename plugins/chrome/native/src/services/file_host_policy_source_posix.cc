#include "file_host_policy_source.h"

namespace docbridge {

// A test and demo platform: no machine policy, every server is allowed.
FileHostPolicy readFileHostPolicy() { return {}; }

}  // namespace docbridge
