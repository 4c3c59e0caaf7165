// Registers the host with browsers: writes its manifest and, on Windows,
// the registry keys that point the browsers at it. Undone by uninstall.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "enum_table.h"
#include "errors.h"
#include "host_manifest.h"

namespace docbridge {

enum class Browser { chrome, chromium, edge, firefox, chromeBeta, chromeDev, brave, vivaldi, opera, librewolf };
// How many there are: one past the last enumerator.
inline constexpr std::size_t browserCount = enumCount<Browser>;

// Where a browser looks for host manifests: the one table the installer
// writes by and the diagnosis reads by. Empty texts: no place confirmed.
struct BrowserPlaces {
  Browser browser;
  std::string_view name;  // as --browser takes it
  ManifestKind kind;
  // Linux, under the home folder: the browser's configuration folder (there
  // when the browser is installed) and the folder it reads manifests from;
  // then the folder it reads for every user.
  std::string_view configFolder;
  std::string_view userFolder;
  std::string_view systemFolder;
  // Windows: the vendor keys ("...\NativeMessagingHosts\NAME" below each)
  // in the order the browser reads them, and its policy key. A browser whose
  // first key is another browser's is served by that browser's key.
  std::span<const std::string_view> vendorKeys;
  std::string_view policyKey;
  // True for Chrome, Edge, Chromium and Firefox, whose whole lookup the
  // diagnosis follows; for the others it reports what it finds.
  bool lookupKnown;
};

// Test-only, Linux: the installer and the diagnosis put the system folders
// under this root instead of /.
inline constexpr const char* testSystemRootVariable = "DOCBRIDGE_TEST_SYSTEM_ROOT";

// One row per browser, in the order of the enumerators (checked where the
// table is written).
std::span<const BrowserPlaces, browserCount> knownBrowsers();
const BrowserPlaces& placesOf(Browser browser);
std::optional<Browser> browserNamed(std::string_view name);
std::string_view browserName(Browser browser);
inline ManifestKind manifestKindFor(Browser browser) { return placesOf(browser).kind; }
// The browser whose key serves `browser` on Windows (itself when it has its own).
Browser windowsKeyOwner(Browser browser);

// "VENDOR\NativeMessagingHosts\NAME": the key below HKCU or HKLM whose
// default value is the path of the host's manifest.
std::string nativeMessagingKey(std::string_view vendorKey, std::string_view name);

struct WindowsHostKey {
  Browser browser;   // whose own key it is
  std::string key;   // below HKCU, or HKLM for every user
  ManifestKind kind;  // the manifest its default value names
};
// Every key the installer writes on Windows: the first vendor key of each
// browser that has a key of its own (the others read one of these). The
// package writes the same under HKLM (tests/package_registry_test.py).
std::vector<WindowsHostKey> windowsHostKeys(std::string_view name);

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

// Which manifests a default set of browsers is for: those of extension ids
// (Chromium's kind), of add-on ids (Firefox's kind), or both.
enum class ManifestKinds { chromium, firefox, both };

// Without --browser: Chrome, Chromium, Edge (for extension ids) and Firefox
// (for add-on ids), then each other known browser that is installed.
std::vector<Browser> defaultBrowsers(ManifestKinds kinds);

// Checks the name, the ids and the browsers against each other and fills in
// the default browsers.
Result<InstallRequest> completeRequest(InstallRequest request, InstallAction action);

// Whether a file where a manifest goes that is not our manifest is replaced
// (--force) or kept, failing the write.
enum class ReplaceForeign { no, yes };

// Writes `text` to `path` through a temporary file and a rename, so a
// browser never reads half a manifest.
Status writeManifestFile(const std::string& path, const std::string& text, std::string_view name,
                         ReplaceForeign replace);
// Removes the file if it is our manifest; true when something was removed.
Result<bool> removeManifestFile(const std::string& path, std::string_view name);

// The manifests of a package, written into `folder` beside the host, which
// they name by its bare file name (browsers on Windows take it relative to
// the manifest's folder): the Chromium one when `extensionIds` is not empty,
// the Firefox one when `addonIds` is not; the other is left as it is. The ids
// are checked first; what was written, a line each.
Result<std::vector<std::string>> writeManifestsBesideHost(const std::string& folder, const std::string& hostFile,
                                                          const std::vector<std::string>& extensionIds,
                                                          const std::vector<std::string>& addonIds,
                                                          ReplaceForeign replace);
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
// Whether a browser that was not uninstalled still uses the manifest; an
// error when a registration cannot be read.
Result<bool> manifestStillUsed(const InstallRequest& request, const std::string& manifest);
// Whether the browser is there to register with beyond the four every
// install covers (Linux: its configuration folder exists). Never creates it.
bool browserInstalled(Browser browser);
// Whether this system has a place for the browser's manifest.
bool hasPlace(const InstallRequest& request, Browser browser);
#ifndef _WIN32
// The folders a browser reads manifests from on Linux, for the installer and
// the diagnosis alike: the user's (under HOME) and the system's. Only for a
// browser whose folder of that kind is known.
Result<std::string> userManifestFolder(const BrowserPlaces& places);
std::string systemManifestFolder(const BrowserPlaces& places);
#endif
}  // namespace installer_platform

}  // namespace docbridge
