// Windows: each browser reads the path of the host's manifest from the
// default value of a registry key; the manifests sit beside the host.
#include <windows.h>

#include <filesystem>

#include "installer.h"
#include "platform/win32.h"

namespace docbridge {
namespace {

using platform::fromWide;
using platform::toWide;
using platform::windowsErrorText;

const wchar_t* registryBase(Browser browser) {
  switch (browser) {
    case Browser::chrome: return L"Software\\Google\\Chrome\\NativeMessagingHosts\\";
    case Browser::edge: return L"Software\\Microsoft\\Edge\\NativeMessagingHosts\\";
    case Browser::chromium: return L"Software\\Chromium\\NativeMessagingHosts\\";
    case Browser::firefox: return L"Software\\Mozilla\\NativeMessagingHosts\\";
  }
  return L"";
}

HKEY rootFor(const InstallRequest& request) { return request.machineWide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
std::string rootName(const InstallRequest& request) { return request.machineWide ? "HKLM\\" : "HKCU\\"; }

Result<std::wstring> keyFor(const InstallRequest& request, Browser browser) {
  auto name = toWide(request.name);
  if (!name) return fail(name.error());
  return std::wstring(registryBase(browser)) + *name;
}

std::string keyText(const InstallRequest& request, const std::wstring& key) {
  return rootName(request) + fromWide(key).value_or("?");
}

Status setDefaultValue(const InstallRequest& request, const std::wstring& key, const std::string& value) {
  auto wide = toWide(value);
  if (!wide) return fail(wide.error());
  HKEY handle = nullptr;
  LSTATUS status = ::RegCreateKeyExW(rootFor(request), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return fail("create " + keyText(request, key) + ": " + windowsErrorText(status));
  status = ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide->c_str()),
                            static_cast<DWORD>((wide->size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return fail("set " + keyText(request, key) + ": " + windowsErrorText(status));
  return {};
}

std::optional<std::string> defaultValue(const InstallRequest& request, const std::wstring& key) {
  DWORD size = 0;
  if (::RegGetValueW(rootFor(request), key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegGetValueW(rootFor(request), key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  auto utf8 = fromWide(value);
  if (!utf8) return std::nullopt;
  return *utf8;
}

}  // namespace

namespace installer_platform {

Result<std::string> manifestPath(const InstallRequest& request, Browser browser) {
  if (request.directory) return *request.directory + "\\" + request.name + ".json";
  auto host = std::filesystem::path(std::u8string(request.hostPath.begin(), request.hostPath.end()));
  auto folder = host.parent_path().u8string();
  std::string path(folder.begin(), folder.end());
  path += "\\" + manifestFileName(manifestKindFor(browser), request.name);
  return path;
}

Status registerManifest(const InstallRequest& request, Browser browser, const std::string& manifest,
                        std::vector<std::string>& done) {
  auto key = keyFor(request, browser);
  if (!key) return fail(key.error());
  if (auto ok = setDefaultValue(request, *key, manifest); !ok) return ok;
  done.push_back(std::string(browserName(browser)) + ": set " + keyText(request, *key));
  return {};
}

Status unregisterManifest(const InstallRequest& request, Browser browser, const std::string& manifest,
                          std::vector<std::string>& done) {
  auto key = keyFor(request, browser);
  if (!key) return fail(key.error());
  // Only a key that points at our manifest is ours to remove.
  if (defaultValue(request, *key) != manifest) return {};
  LSTATUS status = ::RegDeleteKeyW(rootFor(request), key->c_str());
  if (status != ERROR_SUCCESS) return fail("delete " + keyText(request, *key) + ": " + windowsErrorText(status));
  done.push_back(std::string(browserName(browser)) + ": removed " + keyText(request, *key));
  return {};
}

// Chrome, Edge and Chromium share one manifest: it stays while a key that
// was not uninstalled still points at it.
bool manifestStillUsed(const InstallRequest& request, const std::string& manifest) {
  for (Browser browser : {Browser::chrome, Browser::chromium, Browser::edge, Browser::firefox}) {
    auto key = keyFor(request, browser);
    if (key && defaultValue(request, *key) == manifest) return true;
  }
  return false;
}

}  // namespace installer_platform
}  // namespace docbridge
