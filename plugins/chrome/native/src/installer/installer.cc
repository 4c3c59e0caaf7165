#include "installer.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "install_location.h"
#include "platform.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<std::string_view, Browser>, 4> browserNames{{
    {"chrome", Browser::chrome},
    {"chromium", Browser::chromium},
    {"edge", Browser::edge},
    {"firefox", Browser::firefox},
}};


std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::optional<Browser> browserNamed(std::string_view name) {
  for (const auto& [text, browser] : browserNames) {
    if (text == name) return browser;
  }
  return std::nullopt;
}

std::string_view browserName(Browser browser) {
  for (const auto& [text, b] : browserNames) {
    if (b == browser) return text;
  }
  return "?";
}

Result<InstallRequest> completeRequest(InstallRequest request, InstallAction action) {
  const bool installing = action == InstallAction::install;
  if (auto ok = checkHostName(request.name); !ok) return fail(ok.error());
  if (auto ok = checkExtensionIds(request.extensionIds, request.addonIds); !ok) return fail(ok.error());
  if (installing && request.extensionIds.empty() && request.addonIds.empty()) {
    return fail("give at least one extension id (--extension-id) or Firefox add-on id (--firefox-id)");
  }
  if (request.browsers.empty()) {
    if (!installing) {
      request.browsers = {Browser::chrome, Browser::chromium, Browser::edge, Browser::firefox};
    } else {
      if (!request.extensionIds.empty()) request.browsers = {Browser::chrome, Browser::chromium, Browser::edge};
      if (!request.addonIds.empty()) request.browsers.push_back(Browser::firefox);
    }
  } else if (installing) {
    for (Browser browser : request.browsers) {
      bool firefox = browser == Browser::firefox;
      if (firefox ? request.addonIds.empty() : request.extensionIds.empty()) {
        return fail(std::string(browserName(browser)) + " needs " + (firefox ? "--firefox-id" : "--extension-id"));
      }
    }
  }
  if (installing && request.directory) {
    bool anyFirefox = false, anyChromium = false;
    for (Browser browser : request.browsers) (browser == Browser::firefox ? anyFirefox : anyChromium) = true;
    if (anyFirefox && anyChromium) {
      return fail("--dir holds one manifest: choose Firefox or the Chromium browsers with --browser");
    }
  }
  if (installing && !pathFromUtf8(request.hostPath).is_absolute()) {
    return fail("the host path must be absolute: " + request.hostPath);
  }
  return request;
}

Status writeManifestFile(const std::string& path, const std::string& text, std::string_view name, bool force) {
  const fs::path target = pathFromUtf8(path);
  if (auto existing = readFile(target); existing && !force && !isOurManifest(*existing, name)) {
    return fail(path + " exists and is not a manifest of " + std::string(name) + "; use --force to replace it");
  }
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return fail("create " + target.parent_path().string() + ": " + ec.message());

  fs::path temporary = target;
  temporary += ".tmp-" + std::to_string(platform::currentProcessId());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      fs::remove(temporary, ec);
      return fail("write " + temporary.string() + ": failed");
    }
  }
  auto replaced = platform::replaceFile(utf8FromPath(temporary), utf8FromPath(target));
  if (!replaced) {
    fs::remove(temporary, ec);
    return fail(replaced.error());
  }
  return {};
}

Result<bool> removeManifestFile(const std::string& path, std::string_view name) {
  const fs::path target = pathFromUtf8(path);
  auto existing = readFile(target);
  if (!existing) return false;
  if (!isOurManifest(*existing, name)) return false;
  std::error_code ec;
  if (!fs::remove(target, ec) && ec) return fail("remove " + path + ": " + ec.message());
  return true;
}

Result<std::vector<std::string>> writeManifestsBesideHost(const std::string& folder, const std::string& hostFile,
                                                          const std::vector<std::string>& extensionIds,
                                                          const std::vector<std::string>& addonIds, bool force) {
  if (hostFile.empty() || hostFile.find_first_of("/\\:") != std::string::npos) {
    return fail("the host must be a bare file name, not \"" + hostFile + "\"");
  }
  if (auto ok = checkExtensionIds(extensionIds, addonIds); !ok) return fail(ok.error());
  std::vector<std::string> done;
  for (ManifestKind kind : {ManifestKind::chromium, ManifestKind::firefox}) {
    const auto& ids = kind == ManifestKind::firefox ? addonIds : extensionIds;
    if (ids.empty()) continue;
    const std::string path =
        utf8FromPath((pathFromUtf8(folder) / pathFromUtf8(manifestFileName(kind, hostName))).lexically_normal());
    if (auto ok = writeManifestFile(path, hostManifest(kind, hostName, hostFile, ids), hostName, force); !ok) {
      return fail(ok.error());
    }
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
    auto path = installer_platform::manifestPath(request, browser);
    if (!path) return fail(path.error());
    if (Status ok = step(browser, *path, done); !ok) return fail(ok.error());
    if (request.directory) break;  // one manifest in the one folder, nothing else
  }
  return done;
}

}  // namespace

Result<std::vector<std::string>> install(const InstallRequest& request) {
  // Every user's browser would run the host: it must be where they cannot change it.
  if (request.machineWide && !request.force) {
    if (auto ok = checkMachineWideHost(request.hostPath); !ok) return fail(ok.error());
  }
  return forEachManifest(request, [&](Browser browser, const std::string& path, std::vector<std::string>& done) {
    const bool firefox = browser == Browser::firefox;
    auto text = hostManifest(manifestKindFor(browser), request.name, request.hostPath,
                             firefox ? request.addonIds : request.extensionIds);
    if (auto ok = writeManifestFile(path, text, request.name, request.force); !ok) return ok;
    done.push_back(std::string(browserName(browser)) + ": wrote " + path);
    if (request.directory) return Status{};
    return installer_platform::registerManifest(request, browser, path, done);
  });
}

Result<std::vector<std::string>> uninstall(const InstallRequest& request) {
  return forEachManifest(request, [&](Browser browser, const std::string& path, std::vector<std::string>& done) {
    if (!request.directory) {
      if (auto ok = installer_platform::unregisterManifest(request, browser, path, done); !ok) return ok;
      if (installer_platform::manifestStillUsed(request, path)) return Status{};
    }
    auto removed = removeManifestFile(path, request.name);
    if (!removed) return Status(fail(removed.error()));
    if (*removed) done.push_back(std::string(browserName(browser)) + ": removed " + path);
    return Status{};
  });
}

}  // namespace docbridge
