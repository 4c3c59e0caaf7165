#include <windows.h>

#include "registry.h"
#include "win32.h"

namespace docbridge::platform {
namespace {

HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

std::string registryKeyText(RegistryRoot root, const std::string& key) {
  return (root == RegistryRoot::localMachine ? "HKLM\\" : "HKCU\\") + key;
}

Status setRegistryDefaultValue(RegistryRoot root, const std::string& key, const std::string& value) {
  auto wideKey = toWide(key);
  if (!wideKey) return fail(wideKey.error());
  auto wideValue = toWide(value);
  if (!wideValue) return fail(wideValue.error());
  HKEY handle = nullptr;
  LSTATUS status = ::RegCreateKeyExW(rootKey(root), wideKey->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return fail("create " + registryKeyText(root, key) + ": " + windowsErrorText(status));
  status = ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue->c_str()),
                            static_cast<DWORD>((wideValue->size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return fail("set " + registryKeyText(root, key) + ": " + windowsErrorText(status));
  return {};
}

std::optional<std::string> registryDefaultValue(RegistryRoot root, const std::string& key) {
  auto wideKey = toWide(key);
  if (!wideKey) return std::nullopt;
  DWORD size = 0;
  if (::RegGetValueW(rootKey(root), wideKey->c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegGetValueW(rootKey(root), wideKey->c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  auto utf8 = fromWide(value);
  if (!utf8) return std::nullopt;
  return *utf8;
}

Status deleteRegistryKey(RegistryRoot root, const std::string& key) {
  auto wideKey = toWide(key);
  if (!wideKey) return fail(wideKey.error());
  LSTATUS status = ::RegDeleteKeyW(rootKey(root), wideKey->c_str());
  if (status != ERROR_SUCCESS) return fail("delete " + registryKeyText(root, key) + ": " + windowsErrorText(status));
  return {};
}

}  // namespace docbridge::platform
