// Registers the host with browsers: writes its manifest and, on Windows,
// the registry keys that point the browsers at it. Undone by uninstall.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "host_manifest.h"

namespace docbridge {

enum class Browser { chrome, chromium, edge, firefox };

std::optional<Browser> browserNamed(std::string_view name);
std::string_view browserName(Browser browser);
inline ManifestKind manifestKindFor(Browser browser) {
  return browser == Browser::firefox ? ManifestKind::firefox : ManifestKind::chromium;
}

struct InstallRequest {
  std::string name{hostName};
  std::string hostPath{};                 // absolute path of the host executable
  std::vector<std::string> extensionIds{};  // Chrome, Edge and Chromium extensions
  std::vector<std::string> addonIds{};      // Firefox add-ons
  std::vector<Browser> browsers{};          // empty: every browser the ids are for
  std::optional<std::string> directory{};   // write the manifest here and nowhere else
  bool machineWide = false;               // refused for a host that users could change, unless `force`
  bool force = false;                     // replace a manifest we did not write
};

enum class InstallAction { install, uninstall };

// Checks the name, the ids and the browsers against each other and fills in
// the default browsers.
Result<InstallRequest> completeRequest(InstallRequest request, InstallAction action);

// Writes `text` to `path` through a temporary file and a rename, so a
// browser never reads half a manifest. A file there that is not our manifest
// is kept unless `force`.
Status writeManifestFile(const std::string& path, const std::string& text, std::string_view name, bool force);
// Removes the file if it is our manifest; true when something was removed.
Result<bool> removeManifestFile(const std::string& path, std::string_view name);

// The manifests of a package, written into `folder` beside the host, which
// they name by its bare file name (browsers on Windows take it relative to
// the manifest's folder): the Chromium one when `extensionIds` is not empty,
// the Firefox one when `addonIds` is not; the other is left as it is. The ids
// are checked first; what was written, a line each.
Result<std::vector<std::string>> writeManifestsBesideHost(const std::string& folder, const std::string& hostFile,
                                                          const std::vector<std::string>& extensionIds,
                                                          const std::vector<std::string>& addonIds, bool force);
// "id1;id2" as a list, each id without the spaces around it; empty items
// are skipped.
std::vector<std::string> splitIdList(std::string_view list);

// What was done, a line each.
Result<std::vector<std::string>> install(const InstallRequest& request);
Result<std::vector<std::string>> uninstall(const InstallRequest& request);

// Where browsers look, one implementation per system (installer_posix.cc,
// installer_windows.cc).
namespace installer_platform {
// Where the manifest for `browser` goes (the request's folder if it names one).
Result<std::string> manifestPath(const InstallRequest& request, Browser browser);
// Points `browser` at the manifest beyond its being in place (the registry on
// Windows), and undoes that; each adds what it did to `done`.
Status registerManifest(const InstallRequest& request, Browser browser, const std::string& manifest,
                        std::vector<std::string>& done);
Status unregisterManifest(const InstallRequest& request, Browser browser, const std::string& manifest,
                          std::vector<std::string>& done);
// Whether a browser that was not uninstalled still uses the manifest.
bool manifestStillUsed(const InstallRequest& request, const std::string& manifest);
}  // namespace installer_platform

}  // namespace docbridge
