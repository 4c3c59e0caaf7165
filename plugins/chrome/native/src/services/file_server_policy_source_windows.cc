#include "file_server_policy_source.h"

#include <string>

namespace docbridge {

FileServerPolicy readFileServerPolicy() {
  return fileServerPolicyFrom(platform::readRegistryValues(platform::RegistryRoot::localMachine,
                                                         std::string(fileServerPolicyKey),
                                                         platform::RegistryView::native));
}

}  // namespace docbridge
