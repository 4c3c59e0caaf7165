// Windows: each browser reads the path of the host's manifest from the
// default value of a registry key; the manifests sit beside the host.
#include "installer.h"

#include <algorithm>

#include "paths.h"
#include "registry.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

using platform::RegistryRoot;

RegistryRoot rootFor(const InstallRequest& request) {
  return request.machineWide ? RegistryRoot::localMachine : RegistryRoot::currentUser;
}

// The key a browser reads first is the one the installer writes.
std::string keyFor(const InstallRequest& request, Browser browser) {
  return nativeMessagingKey(placesOf(browser).vendorKeys.front(), request.name);
}

// Whether the key's default value names `manifest`; a key that is there but
// cannot be read is an error ("access denied"), not "another manifest". Paths
// compare as Windows compares them: installed from ...\DocBridge and
// uninstalled through ...\docbridge is the same manifest. The installer
// writes in its own registry view, so it reads there too.
Result<bool> namesManifest(RegistryRoot root, const std::string& key, const std::string& manifest) {
  const auto value = TRY(platform::readRegistryValue(root, key, "", platform::RegistryView::native));
  return value && value->type == platform::RegistryValue::Type::string &&
         platform::sameFilePath(value->text, manifest);
}

}  // namespace

namespace installer_platform {

Result<std::string> manifestPath(const InstallRequest& request, Browser browser) {
  if (request.directory) return platform::joinPath(*request.directory, request.name + ".json");
  return platform::joinPath(utf8FromPath(pathFromUtf8(request.hostPath).parent_path()),
                            manifestFileName(manifestKindFor(browser), request.name));
}

Status registerManifest(const InstallRequest& request, Browser browser, const std::string& manifest,
                        std::vector<std::string>& done) {
  if (Browser owner = windowsKeyOwner(browser); owner != browser) {
    // No key of its own: the owner's key is the one it reads.
    done.push_back(std::string(browserName(browser)) + ": reads " + std::string(browserName(owner)) + "'s key");
    if (std::ranges::find(request.browsers, owner) != request.browsers.end()) return {};
    browser = owner;
  }
  const std::string key = keyFor(request, browser);
  TRY(platform::setRegistryDefaultValue(rootFor(request), key, manifest));
  done.push_back(std::string(browserName(browser)) + ": set " + platform::registryKeyText(rootFor(request), key));
  return {};
}

Status unregisterManifest(const InstallRequest& request, Browser browser, const std::string& manifest,
                          std::vector<std::string>& done) {
  if (Browser owner = windowsKeyOwner(browser); owner != browser) {
    done.push_back(std::string(browserName(browser)) + ": reads " + std::string(browserName(owner)) +
                   "'s key; uninstall " + std::string(browserName(owner)) + " to remove it");
    return {};
  }
  const std::string key = keyFor(request, browser);
  // Only a key that points at our manifest is ours to remove.
  if (!TRY(namesManifest(rootFor(request), key, manifest))) return {};
  TRY(platform::deleteRegistryKey(rootFor(request), key));
  done.push_back(std::string(browserName(browser)) + ": removed " + platform::registryKeyText(rootFor(request), key));
  return {};
}

// Chrome, Edge and Chromium share one manifest, and an install for the user
// and one for the machine (from the same folder) share it too: it stays while
// a key in either hive that was not uninstalled still points at it.
Result<bool> manifestStillUsed(const InstallRequest& request, const std::string& manifest) {
  for (RegistryRoot root : {RegistryRoot::currentUser, RegistryRoot::localMachine}) {
    for (const auto& owned : windowsHostKeys(request.name)) {
      if (TRY(namesManifest(root, owned.key, manifest))) return true;
    }
  }
  return false;
}

// Browsers that read another's key are served by it; none needs more.
bool browserInstalled(Browser) { return false; }

bool hasPlace(const InstallRequest& request, Browser browser) {
  return request.directory || !placesOf(browser).vendorKeys.empty();
}

}  // namespace installer_platform
}  // namespace docbridge
