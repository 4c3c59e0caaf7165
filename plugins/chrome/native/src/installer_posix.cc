// Linux: browsers find host manifests in folders of their own.
#include <filesystem>

#include "installer.h"
#include "platform/platform.h"

namespace docbridge {
namespace {

struct Folders {
  Browser browser;
  const char* user;    // under the home folder
  const char* system;  // for every user
};

constexpr Folders manifestFolders[] = {
    {Browser::chrome, ".config/google-chrome/NativeMessagingHosts", "/etc/opt/chrome/native-messaging-hosts"},
    {Browser::chromium, ".config/chromium/NativeMessagingHosts", "/etc/chromium/native-messaging-hosts"},
    {Browser::edge, ".config/microsoft-edge/NativeMessagingHosts", "/etc/opt/edge/native-messaging-hosts"},
    {Browser::firefox, ".mozilla/native-messaging-hosts", "/usr/lib/mozilla/native-messaging-hosts"},
};

Result<std::string> folderFor(const InstallRequest& request, Browser browser) {
  if (request.directory) return *request.directory;
  for (const Folders& f : manifestFolders) {
    if (f.browser != browser) continue;
    if (request.machineWide) return std::string(f.system);
    auto home = platform::environmentVariable("HOME");
    if (!home || home->empty()) return fail("HOME is not set");
    return *home + "/" + f.user;
  }
  return fail("unknown browser");
}

std::string manifestPath(const std::string& folder, const InstallRequest& request) {
  return folder + "/" + request.name + ".json";
}

}  // namespace

Result<std::vector<std::string>> install(const InstallRequest& request) {
  std::vector<std::string> done;
  for (Browser browser : request.browsers) {
    auto folder = folderFor(request, browser);
    if (!folder) return fail(folder.error());
    const bool firefox = browser == Browser::firefox;
    const std::string path = manifestPath(*folder, request);
    auto text = hostManifest(manifestKindFor(browser), request.name, request.hostPath,
                             firefox ? request.addonIds : request.extensionIds);
    if (auto ok = writeManifestFile(path, text, request.name, request.force); !ok) return fail(ok.error());
    done.push_back(std::string(browserName(browser)) + ": wrote " + path);
    if (request.directory) break;  // one manifest in the one folder
  }
  return done;
}

Result<std::vector<std::string>> uninstall(const InstallRequest& request) {
  std::vector<std::string> done;
  for (Browser browser : request.browsers) {
    auto folder = folderFor(request, browser);
    if (!folder) return fail(folder.error());
    const std::string path = manifestPath(*folder, request);
    auto removed = removeManifestFile(path, request.name);
    if (!removed) return fail(removed.error());
    if (*removed) done.push_back(std::string(browserName(browser)) + ": removed " + path);
    if (request.directory) break;
  }
  return done;
}

}  // namespace docbridge
