// Linux: browsers find host manifests in folders of their own.
#include "installer.h"
#include "file_system.h"
#include "paths.h"
#include "this_process.h"

namespace docbridge {
namespace installer_platform {

// Joins HOME with the table's user folder, so HOME=/home/a and
// ".config/chromium/NativeMessagingHosts" give "/home/a/.config/chromium/NativeMessagingHosts"; an
// unset or empty HOME is an error rather than a path relative to the working folder.
Result<std::string> userManifestFolder(const BrowserPlaces& places) {
  auto home = platform::environmentVariable("HOME");
  if (!home || home->empty()) return fail("HOME is not set");
  return platform::joinPath(*home, places.userFolder);
}

// Plain concatenation, not a join: the table's system folder is absolute, so with the test root
// "/tmp/r" the folder "/etc/opt/chrome/native-messaging-hosts" becomes
// "/tmp/r/etc/opt/chrome/native-messaging-hosts", and without the variable it stays as listed.
std::string systemManifestFolder(const BrowserPlaces& places) {
  return platform::environmentVariable(testSystemRootVariable).value_or("") + std::string(places.systemFolder);
}

// A named directory wins over machineWide; a HOME failure from TRY becomes this call's failure.
Result<std::string> manifestPath(const InstallRequest& request, Browser browser) {
  const std::string file = request.name + ".json";
  if (request.directory) return platform::joinPath(*request.directory, file);
  const BrowserPlaces& places = placesOf(browser);
  if (request.machineWide) return platform::joinPath(systemManifestFolder(places), file);
  return platform::joinPath(TRY(userManifestFolder(places)), file);
}

// An empty folder text in the table for the chosen scope gives false.
bool hasPlace(const InstallRequest& request, Browser browser) {
  if (request.directory) return true;
  const BrowserPlaces& places = placesOf(browser);
  return !(request.machineWide ? places.systemFolder : places.userFolder).empty();
}

// A failed probe counts as not installed.
bool browserInstalled(Browser browser) {
  const BrowserPlaces& places = placesOf(browser);
  auto home = platform::environmentVariable("HOME");
  if (places.configFolder.empty() || !home || home->empty()) return false;
  auto state = platform::probePath(platform::joinPath(*home, places.configFolder));
  return state && *state == platform::PathState::exists;
}

// The folder is all a browser needs here.
Status registerManifest(const InstallRequest&, Browser, const std::string&, std::vector<std::string>&) { return {}; }
Status unregisterManifest(const InstallRequest&, Browser, const std::string&, std::vector<std::string>&) { return {}; }
// Nothing is registered beyond the folder here, so no other registration can still use the
// manifest.
Result<bool> manifestStillUsed(const InstallRequest&, const std::string&) { return false; }

}  // namespace installer_platform
}  // namespace docbridge
