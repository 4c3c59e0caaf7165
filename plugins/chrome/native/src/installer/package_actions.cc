#include "package_actions.h"

#include "host_manifest.h"
#include "installer.h"
#include "paths.h"
#include "registry.h"

namespace docbridge {
namespace {

Result<std::vector<std::string>> checkedList(std::string_view list, std::string_view listName, ManifestKind kind) {
  std::vector<std::string> ids = splitIdList(list);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const bool valid = kind == ManifestKind::firefox ? checkFirefoxExtensionId(ids[i]).has_value()
                                                     : checkChromiumExtensionId(ids[i]).has_value();
    if (!valid) {
      return fail("id " + std::to_string(i + 1) + " of " + std::string(listName) + " is not valid: " +
                  (kind == ManifestKind::firefox ? "an add-on id looks like name@domain or {GUID}"
                                                 : "an extension id is 32 letters from a to p"));
    }
  }
  return ids;
}

}  // namespace

Result<CheckedIds> checkIdLists(const IdLists& lists, std::string_view extensionName, std::string_view firefoxName) {
  CheckedIds checked;
  checked.extensionIds = TRY(checkedList(lists.extensionIds, extensionName, ManifestKind::chromium));
  checked.firefoxIds = TRY(checkedList(lists.firefoxIds, firefoxName, ManifestKind::firefox));
  return checked;
}

Result<std::vector<std::string>> writeManifestsFromKeptIds(const std::string& folder, const IdLists& kept) {
  const std::string where = platform::registryKeyText(platform::RegistryRoot::localMachine, std::string(keptIdsKey));
  const CheckedIds ids = TRY(checkIdLists(kept, where + "\\" + std::string(keptExtensionIdsValue),
                                          where + "\\" + std::string(keptFirefoxIdsValue)));
  if (ids.extensionIds.empty() && ids.firefoxIds.empty()) {
    return std::vector<std::string>{"no ids kept in " + where + ": the manifests stay as they were built"};
  }
  const std::string host = "zelvora-docbridge" + std::string(platform::executableSuffix);
  return writeManifestsBesideHost(folder, host, ids.extensionIds, ids.firefoxIds, ReplaceForeign::no);
}

}  // namespace docbridge
