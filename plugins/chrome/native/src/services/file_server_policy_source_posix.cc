#include "file_server_policy_source.h"

namespace docbridge {

// A test and demo platform: no machine policy, every server is allowed.
FileServerPolicy readFileServerPolicy() { return {}; }

}  // namespace docbridge
