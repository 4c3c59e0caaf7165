#include "file_host_policy_source.h"

#include <string>

namespace docbridge {

FileHostPolicy readFileHostPolicy() {
  return fileHostPolicyFrom(platform::readRegistryValues(platform::RegistryRoot::localMachine,
                                                         std::string(allowedFileHostsKey),
                                                         platform::RegistryView::native));
}

}  // namespace docbridge
