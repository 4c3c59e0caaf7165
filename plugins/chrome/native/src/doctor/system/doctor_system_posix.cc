// Linux: each browser reads its per-user folder, then its system folder.
#include "doctor_system.h"
#include "file_system.h"
#include "paths.h"

namespace docbridge::doctor {
namespace {

bool exists(const std::string& path) {
  auto state = platform::probePath(path);
  return state && *state == platform::PathState::exists;
}

}  // namespace

Lookup lookUp(const BrowserPlaces& browser, const std::string& name) {
  Lookup lookup;
  // Firefox tries the user folder, then the system one, and takes the first
  // manifest that passes its checks (NativeManifests.sys.mjs, _tryPaths);
  // Chromium takes the first file it finds.
  lookup.firstUsableWins = browser.kind == ManifestKind::firefox;
  const std::string file = name + ".json";
  std::vector<std::pair<std::string, bool>> folders;
  if (!browser.userFolder.empty()) {
    if (auto user = installer_platform::userManifestFolder(browser)) folders.emplace_back(*user, true);
  }
  if (!browser.systemFolder.empty()) folders.emplace_back(installer_platform::systemManifestFolder(browser), false);
  if (folders.empty()) lookup.notes.push_back("no confirmed manifest folder for this browser on Linux");
  for (const auto& [folder, user] : folders) {
    lookup.notes.push_back("looked in " + folder);
    const std::string path = platform::joinPath(folder, file);
    if (exists(path)) lookup.candidates.push_back({folder, path, user});
  }
  return lookup;
}

std::optional<std::string> resolveHostPath(const std::string&, const std::string& path) {
  if (!path.starts_with("/")) return std::nullopt;
  return path;
}

std::vector<std::string> browserArguments(ManifestKind kind, const std::string& manifestPath, const std::string& callerId) {
  if (kind == ManifestKind::firefox) return {manifestPath, callerId};
  return {chromeExtensionOrigin(callerId)};
}

std::vector<Finding> platformLinkChecks() { return {}; }

}  // namespace docbridge::doctor
