#include "installer.h"

#include <algorithm>
#include <array>

#include "enum_table.h"
#include "install_location.h"
#include "file_system.h"
#include "paths.h"
#include "refusal.h"
#include "utf8_path.h"

namespace docbridge {

// Sources of each place:
// - Windows lookup (roots HKCU then HKLM, 32-bit view then 64-bit, Chromium
//   builds read Software\Chromium then Software\Google\Chrome, Chrome only the
//   latter): chrome/browser/extensions/api/messaging/launch_context_win.cc.
// - Edge reads Software\Microsoft\Edge first, then the Chromium and Chrome
//   keys; its policies sit under Software\Policies\Microsoft\Edge:
//   https://learn.microsoft.com/en-us/microsoft-edge/extensions/developer-guide/native-messaging
//   https://learn.microsoft.com/en-us/deployedge/microsoft-edge-browser-policies/nativemessaginguserlevelhosts
// - Chrome and Chromium on Linux, user folder <user-data-dir>/NativeMessagingHosts
//   first, then /etc/opt/chrome or /etc/chromium: Chromium's
//   chrome/common/chrome_paths.cc and
//   https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging#native-messaging-host-location
//   Chrome Beta and Dev keep their user data in google-chrome-beta and
//   google-chrome-unstable and share Chrome's system folder and key.
// - Edge on Linux: ~/.config/microsoft-edge/NativeMessagingHosts, /etc/opt/edge/native-messaging-hosts
//   (Edge's native-messaging page above).
// - Firefox: Software\Mozilla\NativeMessagingHosts, ~/.mozilla/native-messaging-hosts,
//   /usr/lib/mozilla/native-messaging-hosts:
//   https://developer.mozilla.org/docs/Mozilla/Add-ons/WebExtensions/Native_manifests
// - Brave, Vivaldi and Opera on Windows read Chrome's key. On Linux Brave reads
//   ~/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts and Vivaldi
//   ~/.config/vivaldi/NativeMessagingHosts (reports of browserpass-native #26,
//   browserpass-legacy #36, asamuzaK/withExEditorHost #61); no system folder of
//   theirs, and no Linux folder of Opera's, is confirmed, so none is used.
// - LibreWolf on Linux: ~/.librewolf/native-messaging-hosts and
//   /usr/lib/librewolf/native-messaging-hosts (LibreWolf's FAQ, quoted in
//   filips123/PWAsForFirefox #134); its Windows key is not confirmed.
namespace {

using K = ManifestKind;

// The vendor keys below HKCU or HKLM, each browser's in the order it reads them.
constexpr std::string_view chromeKeys[] = {"Software\\Google\\Chrome"};
constexpr std::string_view chromiumKeys[] = {"Software\\Chromium", "Software\\Google\\Chrome"};
constexpr std::string_view edgeKeys[] = {"Software\\Microsoft\\Edge", "Software\\Chromium", "Software\\Google\\Chrome"};
constexpr std::string_view mozillaKeys[] = {"Software\\Mozilla"};

constexpr auto browserTable = std::to_array<BrowserPlaces>({
    {Browser::chrome, "chrome", K::chromium, ".config/google-chrome", ".config/google-chrome/NativeMessagingHosts",
     "/etc/opt/chrome/native-messaging-hosts", chromeKeys, "Software\\Policies\\Google\\Chrome", true},
    {Browser::chromium, "chromium", K::chromium, ".config/chromium", ".config/chromium/NativeMessagingHosts",
     "/etc/chromium/native-messaging-hosts", chromiumKeys, "Software\\Policies\\Chromium", true},
    {Browser::edge, "edge", K::chromium, ".config/microsoft-edge", ".config/microsoft-edge/NativeMessagingHosts",
     "/etc/opt/edge/native-messaging-hosts", edgeKeys, "Software\\Policies\\Microsoft\\Edge", true},
    {Browser::firefox, "firefox", K::firefox, ".mozilla", ".mozilla/native-messaging-hosts",
     "/usr/lib/mozilla/native-messaging-hosts", mozillaKeys, "", true},
    {Browser::chromeBeta, "chrome-beta", K::chromium, ".config/google-chrome-beta",
     ".config/google-chrome-beta/NativeMessagingHosts", "/etc/opt/chrome/native-messaging-hosts", chromeKeys,
     "Software\\Policies\\Google\\Chrome", false},
    {Browser::chromeDev, "chrome-dev", K::chromium, ".config/google-chrome-unstable",
     ".config/google-chrome-unstable/NativeMessagingHosts", "/etc/opt/chrome/native-messaging-hosts", chromeKeys,
     "Software\\Policies\\Google\\Chrome", false},
    {Browser::brave, "brave", K::chromium, ".config/BraveSoftware/Brave-Browser",
     ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts", "", chromeKeys, "", false},
    {Browser::vivaldi, "vivaldi", K::chromium, ".config/vivaldi", ".config/vivaldi/NativeMessagingHosts", "",
     chromeKeys, "", false},
    {Browser::opera, "opera", K::chromium, "", "", "", chromeKeys, "", false},
    {Browser::librewolf, "librewolf", K::firefox, ".librewolf", ".librewolf/native-messaging-hosts",
     "/usr/lib/librewolf/native-messaging-hosts", {}, "", false},
});
static_assert(browserTable.size() == browserCount, "the browser table has one row per Browser");
static_assert(inEnumOrder<&BrowserPlaces::browser>(browserTable),
              "the browser table's rows are in the order of Browser");

}  // namespace

std::span<const BrowserPlaces, browserCount> knownBrowsers() { return browserTable; }

const BrowserPlaces& placesOf(Browser browser) { return browserTable[static_cast<std::size_t>(browser)]; }

std::optional<Browser> browserNamed(std::string_view name) {
  for (const auto& places : knownBrowsers()) {
    if (places.name == name) return places.browser;
  }
  return std::nullopt;
}

std::string_view browserName(Browser browser) { return placesOf(browser).name; }

Browser windowsKeyOwner(Browser browser) {
  const auto& keys = placesOf(browser).vendorKeys;
  if (keys.empty()) return browser;
  for (const auto& places : knownBrowsers()) {
    if (!places.vendorKeys.empty() && places.vendorKeys.front() == keys.front()) return places.browser;
  }
  return browser;
}

std::string nativeMessagingKey(std::string_view vendorKey, std::string_view name) {
  return std::string(vendorKey) + "\\NativeMessagingHosts\\" + std::string(name);
}

std::vector<WindowsHostKey> windowsHostKeys(std::string_view name) {
  std::vector<WindowsHostKey> keys;
  for (const auto& places : knownBrowsers()) {
    if (places.vendorKeys.empty() || windowsKeyOwner(places.browser) != places.browser) continue;
    keys.push_back({places.browser, nativeMessagingKey(places.vendorKeys.front(), name), places.kind});
  }
  return keys;
}

std::vector<Browser> defaultBrowsers(ManifestKinds kinds) {
  std::vector<Browser> browsers;
  for (const auto& places : knownBrowsers()) {
    const ManifestKinds own = places.kind == ManifestKind::firefox ? ManifestKinds::firefox : ManifestKinds::chromium;
    if (kinds != ManifestKinds::both && kinds != own) continue;
    // Never a folder made for a browser that is not there.
    if (!places.lookupKnown && !installer_platform::browserInstalled(places.browser)) continue;
    browsers.push_back(places.browser);
  }
  return browsers;
}

Result<InstallRequest> completeRequest(InstallRequest request, InstallAction action) {
  const bool installing = action == InstallAction::install;
  TRY(checkHostName(request.name));
  TRY(checkExtensionIds(request.extensionIds, request.addonIds));
  if (installing && request.extensionIds.empty() && request.addonIds.empty()) {
    return std::unexpected(refusalError(Refusal::noIds, "give at least one extension id or Firefox add-on id"));
  }
  if (request.browsers.empty()) {
    const bool chromium = !installing || !request.extensionIds.empty();
    const bool firefox = !installing || !request.addonIds.empty();
    request.browsers = defaultBrowsers(chromium && firefox ? ManifestKinds::both
                                       : firefox           ? ManifestKinds::firefox
                                                           : ManifestKinds::chromium);
  } else if (installing) {
    for (Browser browser : request.browsers) {
      bool firefox = manifestKindFor(browser) == ManifestKind::firefox;
      if (firefox ? request.addonIds.empty() : request.extensionIds.empty()) {
        return std::unexpected(refusalError(firefox ? Refusal::missingAddonIds : Refusal::missingExtensionIds,
                                            std::string(browserName(browser)) + " needs " +
                                                (firefox ? "a Firefox add-on id" : "an extension id")));
      }
    }
  }
  if (installing && request.directory) {
    bool anyFirefox = false, anyChromium = false;
    for (Browser browser : request.browsers) {
      (manifestKindFor(browser) == ManifestKind::firefox ? anyFirefox : anyChromium) = true;
    }
    if (anyFirefox && anyChromium) {
      return std::unexpected(refusalError(Refusal::mixedKindsInOneFolder,
                                          "one folder holds one manifest: choose Firefox or the Chromium browsers"));
    }
  }
  if (installing && !pathFromUtf8(request.hostPath).is_absolute()) {
    return fail("the host path must be absolute: " + request.hostPath);
  }
  return request;
}

Status writeManifestFile(const std::string& path, const std::string& text, std::string_view name,
                         ReplaceForeign replace) {
  if (replace == ReplaceForeign::no) {
    // A file that is there but cannot be read may be anyone's: it is not
    // ours to replace unless asked to.
    auto existing = platform::readFile(path);
    if (!existing) {
      return std::unexpected(refusalError(Refusal::foreignManifest,
                                          path + " exists and cannot be read (" + existing.error().text() + ")"));
    }
    if (*existing && !isOurManifest(**existing, name)) {
      return std::unexpected(
          refusalError(Refusal::foreignManifest, path + " exists and is not a manifest of " + std::string(name)));
    }
  }
  const std::string folder = utf8FromPath(pathFromUtf8(path).parent_path());
  if (auto made = platform::makeDirectories(folder); !made) return fail(Error::wrap("create " + folder + ": ", made.error()));
  return platform::writeFileReplacing(path, text);
}

Result<bool> removeManifestFile(const std::string& path, std::string_view name) {
  const std::optional<std::string> existing = TRY(platform::readFile(path));
  if (!existing) return false;
  if (!isOurManifest(*existing, name)) return false;
  return platform::removeFile(path);
}

Result<std::vector<std::string>> writeManifestsBesideHost(const std::string& folder, const std::string& hostFile,
                                                          const std::vector<std::string>& extensionIds,
                                                          const std::vector<std::string>& addonIds,
                                                          ReplaceForeign replace) {
  if (hostFile.empty() || hostFile.find_first_of("/\\:") != std::string::npos) {
    return fail("the host must be a bare file name, not \"" + hostFile + "\"");
  }
  TRY(checkExtensionIds(extensionIds, addonIds));
  std::vector<std::string> done;
  for (ManifestKind kind : {ManifestKind::chromium, ManifestKind::firefox}) {
    const auto& ids = kind == ManifestKind::firefox ? addonIds : extensionIds;
    if (ids.empty()) continue;
    const std::string path = platform::joinPath(folder, manifestFileName(kind, hostName));
    TRY(writeManifestFile(path, hostManifest(kind, hostName, hostFile, ids), hostName, replace));
    done.push_back("wrote " + path);
  }
  return done;
}

std::vector<std::string> splitIdList(std::string_view list) {
  std::vector<std::string> ids;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    std::string_view id = list.substr(0, end);
    while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
    while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
    if (!id.empty()) ids.emplace_back(id);
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return ids;
}

namespace {

// Runs `step` on the manifest of each browser of the request, or on the one
// manifest in the request's folder; what was done, a line each.
template <class Step>
Result<std::vector<std::string>> forEachManifest(const InstallRequest& request, Step step) {
  std::vector<std::string> done;
  for (Browser browser : request.browsers) {
    if (!installer_platform::hasPlace(request, browser)) {
      done.push_back(std::string(browserName(browser)) + ": no confirmed place for its manifest on this system; skipped");
      continue;
    }
    const std::string path = TRY(installer_platform::manifestPath(request, browser));
    TRY(step(browser, path, done));
    if (request.directory) break;  // one manifest in the one folder, nothing else
  }
  return done;
}

}  // namespace

Result<std::vector<std::string>> install(const InstallRequest& request) {
  // Every user's browser would run the host: it must be where they cannot change it.
  if (request.machineWide && !request.force) {
    TRY(checkMachineWideHost(request.hostPath));
  }
  return forEachManifest(request, [&](Browser browser, const std::string& path, std::vector<std::string>& done) {
    const bool firefox = manifestKindFor(browser) == ManifestKind::firefox;
    auto text = hostManifest(manifestKindFor(browser), request.name, request.hostPath,
                             firefox ? request.addonIds : request.extensionIds);
    const ReplaceForeign replace = request.force ? ReplaceForeign::yes : ReplaceForeign::no;
    if (auto ok = writeManifestFile(path, text, request.name, replace); !ok) return ok;
    done.push_back(std::string(browserName(browser)) + ": wrote " + path);
    if (request.directory) return Status{};
    return installer_platform::registerManifest(request, browser, path, done);
  });
}

Result<std::vector<std::string>> uninstall(const InstallRequest& request) {
  return forEachManifest(request, [&](Browser browser, const std::string& path, std::vector<std::string>& done) {
    if (!request.directory) {
      if (auto ok = installer_platform::unregisterManifest(request, browser, path, done); !ok) return ok;
      auto used = installer_platform::manifestStillUsed(request, path);
      if (!used) return Status(fail(used.error()));
      if (*used) return Status{};
    }
    auto removed = removeManifestFile(path, request.name);
    if (!removed) return Status(fail(removed.error()));
    if (*removed) done.push_back(std::string(browserName(browser)) + ": removed " + path);
    return Status{};
  });
}

}  // namespace docbridge
