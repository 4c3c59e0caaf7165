// Linux: browsers find host manifests in folders of their own.
#include "installer.h"
#include "platform.h"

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

}  // namespace

namespace installer_platform {

Result<std::string> manifestPath(const InstallRequest& request, Browser browser) {
  const std::string file = "/" + request.name + ".json";
  if (request.directory) return *request.directory + file;
  for (const Folders& f : manifestFolders) {
    if (f.browser != browser) continue;
    if (request.machineWide) return f.system + file;
    auto home = platform::environmentVariable("HOME");
    if (!home || home->empty()) return fail("HOME is not set");
    return *home + "/" + f.user + file;
  }
  return fail("unknown browser");
}

// The folder is all a browser needs here.
Status registerManifest(const InstallRequest&, Browser, const std::string&, std::vector<std::string>&) { return {}; }
Status unregisterManifest(const InstallRequest&, Browser, const std::string&, std::vector<std::string>&) { return {}; }
bool manifestStillUsed(const InstallRequest&, const std::string&) { return false; }

}  // namespace installer_platform
}  // namespace docbridge
