// Windows: the ids the package kept in the registry.
#include "package_actions.h"

#include <utility>

#include "registry.h"

namespace docbridge {

using platform::RegistryRoot;

Result<IdLists> readKeptIdLists() {
  using platform::RegistryValue;
  IdLists kept;
  for (auto [name, list] : {std::pair{keptExtensionIdsValue, &kept.extensionIds},
                            std::pair{keptFirefoxIdsValue, &kept.firefoxIds}}) {
    auto value = platform::readRegistryValue(RegistryRoot::localMachine, std::string(keptIdsKey), std::string(name),
                                             platform::RegistryView::bits64);
    if (!value) return fail(value.error());
    if (!*value) continue;
    if ((*value)->type != RegistryValue::Type::string) {
      return fail(platform::registryKeyText(RegistryRoot::localMachine, std::string(keptIdsKey)) + "\\" +
                  std::string(name) + " is not a string");
    }
    *list = (*value)->text;
  }
  return kept;
}

}  // namespace docbridge
