#include <windows.h>

#include <cstring>
#include <vector>

#include "registry.h"
#include "win32.h"

namespace docbridge::platform {
namespace {

HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

REGSAM viewFlag(RegistryView view) {
  switch (view) {
    case RegistryView::bits64: return KEY_WOW64_64KEY;
    case RegistryView::bits32: return KEY_WOW64_32KEY;
    case RegistryView::native: break;
  }
  return 0;
}

// Closes the key it holds.
struct OpenKey {
  HKEY handle = nullptr;
  OpenKey() = default;
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (handle != nullptr) ::RegCloseKey(handle);
  }
};

// Opens for reading; false when the key is not there.
Result<bool> openForReading(RegistryRoot root, const std::string& key, RegistryView view, OpenKey& out) {
  const std::string what = "open " + registryKeyText(root, key, view);
  const std::wstring wideKey = TRY(toWide(key, what));
  LSTATUS status = ::RegOpenKeyExW(rootKey(root), wideKey.c_str(), 0, KEY_QUERY_VALUE | viewFlag(view), &out.handle);
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) {
    out.handle = nullptr;
    return fail(what + ": " + windowsErrorText(status));
  }
  return true;
}

Result<std::wstring> expandEnvironment(const std::wstring& text) {
  DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (n == 0) return fail("expand " + fromWide(text).value_or("value") + ": " + windowsErrorText(::GetLastError()));
  std::wstring expanded(n, L'\0');
  n = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), n);
  if (n == 0 || n > expanded.size()) return fail("expand environment variables: " + windowsErrorText(::GetLastError()));
  expanded.resize(n - 1);
  return expanded;
}

// Turns a value's raw data into a RegistryValue.
Result<RegistryValue> valueFromData(std::string name, DWORD type, const std::vector<BYTE>& data) {
  RegistryValue value;
  value.name = std::move(name);
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data.data(), wide.size() * sizeof(wchar_t));
    // Stored strings may or may not end in a terminator; take the text up to the first.
    wide.resize(wcsnlen(wide.c_str(), wide.size()));
    if (type == REG_EXPAND_SZ) wide = TRY(expandEnvironment(wide));
    value.type = type == REG_SZ ? RegistryValue::Type::string : RegistryValue::Type::expandString;
    value.text = TRY(fromWide(wide));
  } else if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, data.data(), sizeof number);
    value.type = RegistryValue::Type::dword;
    value.number = number;
  } else {
    value.type = RegistryValue::Type::other;
  }
  return value;
}

// "read <key> <name>", or "read <key> (default)": the key and the value in
// every message about reading a value.
std::string readingValue(const std::string& keyText, const std::string& utf8Name) {
  return "read " + keyText + (utf8Name.empty() ? " (default)" : " " + utf8Name);
}

// Reads one value of an open key; nothing when it is missing.
Result<std::optional<RegistryValue>> queryValue(HKEY handle, const std::wstring& name, const std::string& utf8Name,
                                                const std::string& keyText) {
  const std::string what = readingValue(keyText, utf8Name);
  std::vector<BYTE> data(256);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    LSTATUS status = ::RegQueryValueExW(handle, name.empty() ? nullptr : name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status == ERROR_MORE_DATA) {
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    if (status != ERROR_SUCCESS) return fail(what + ": " + windowsErrorText(status));
    data.resize(size);
    auto value = valueFromData(utf8Name, type, data);
    if (!value) return fail(Error::wrap(what + ": ", value.error()));
    return std::optional<RegistryValue>(std::move(*value));
  }
}

}  // namespace

Result<std::optional<RegistryValue>> readRegistryValue(RegistryRoot root, const std::string& key,
                                                       const std::string& name, RegistryView view) {
  OpenKey open;
  if (!TRY(openForReading(root, key, view, open))) return std::nullopt;
  const std::string keyText = registryKeyText(root, key, view);
  const std::wstring wideName = TRY(toWide(name, readingValue(keyText, name)));
  return queryValue(open.handle, wideName, name, keyText);
}

Result<std::optional<std::vector<RegistryValue>>> readRegistryValues(RegistryRoot root, const std::string& key,
                                                                     RegistryView view) {
  OpenKey open;
  if (!TRY(openForReading(root, key, view, open))) return std::nullopt;
  const std::string keyText = registryKeyText(root, key, view);
  std::vector<RegistryValue> values;
  // Value names are at most 16 383 characters.
  std::wstring name(16384, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    LSTATUS status = ::RegEnumValueW(open.handle, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return fail("list the values of " + keyText + ": " + windowsErrorText(status));
    const std::wstring valueName(name.data(), nameLength);
    auto utf8Name = fromWide(valueName);
    if (!utf8Name) return fail(Error::wrap("list the values of " + keyText + ": ", utf8Name.error()));
    auto value = TRY(queryValue(open.handle, valueName, *utf8Name, keyText));
    if (value) values.push_back(std::move(*value));
  }
  return std::optional<std::vector<RegistryValue>>(std::move(values));
}

Result<bool> registryKeyExists(RegistryRoot root, const std::string& key, RegistryView view) {
  OpenKey open;
  return openForReading(root, key, view, open);
}

Status setRegistryDefaultValue(RegistryRoot root, const std::string& key, const std::string& value) {
  const std::wstring wideKey = TRY(toWide(key, "create " + registryKeyText(root, key)));
  const std::wstring wideValue = TRY(toWide(value, "set " + registryKeyText(root, key)));
  HKEY handle = nullptr;
  LSTATUS status = ::RegCreateKeyExW(rootKey(root), wideKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return fail("create " + registryKeyText(root, key) + ": " + windowsErrorText(status));
  status = ::RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()),
                            static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return fail("set " + registryKeyText(root, key) + ": " + windowsErrorText(status));
  return {};
}

Status deleteRegistryKey(RegistryRoot root, const std::string& key) {
  const std::wstring wideKey = TRY(toWide(key, "delete " + registryKeyText(root, key)));
  LSTATUS status = ::RegDeleteKeyW(rootKey(root), wideKey.c_str());
  if (status != ERROR_SUCCESS) return fail("delete " + registryKeyText(root, key) + ": " + windowsErrorText(status));
  return {};
}

}  // namespace docbridge::platform
