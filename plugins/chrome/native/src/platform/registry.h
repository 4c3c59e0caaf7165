// The Windows registry: registering the host (default values under HKCU or
// HKLM) and reading what browsers, the shell and administrators' policies
// wrote, in either registry view. Implemented in registry_windows.cc only
// (the key texts, in registry.cc, everywhere): nothing on other systems
// reads or writes the registry. Keys, names and values are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"

namespace docbridge::platform {

enum class RegistryRoot { currentUser, localMachine };

// Which registry view a key is opened in (KEY_WOW64_64KEY, KEY_WOW64_32KEY),
// or the one of the running program. HKCU\Software is one key for both views.
enum class RegistryView { native, bits64, bits32 };

// "HKCU\" or "HKLM\" followed by `key`, for messages.
std::string registryKeyText(RegistryRoot root, const std::string& key);
// The same with the view named when it is not the native one, e.g.
// "HKLM\Software\X (32-bit view)".
std::string registryKeyText(RegistryRoot root, const std::string& key, RegistryView view);

// Creates the key when it is missing.
Status setRegistryDefaultValue(RegistryRoot root, const std::string& key, const std::string& value);
Status deleteRegistryKey(RegistryRoot root, const std::string& key);

struct RegistryValue {
  enum class Type { string, expandString, dword, other };
  std::string name;        // empty for the default value
  Type type = Type::other;
  std::string text;        // string and expandString (the latter with %VARIABLES% expanded)
  std::uint32_t number = 0;  // dword
};

// One value of a key (`name` empty: the default value). Nothing when the key
// or the value is missing; an error when the key is there but cannot be read.
Result<std::optional<RegistryValue>> readRegistryValue(RegistryRoot root, const std::string& key,
                                                       const std::string& name, RegistryView view);
// Every value of a key, in the registry's order. Nothing when the key is
// missing; an error when it is there but cannot be read.
Result<std::optional<std::vector<RegistryValue>>> readRegistryValues(RegistryRoot root, const std::string& key,
                                                                     RegistryView view);
// Whether the key exists in that view.
Result<bool> registryKeyExists(RegistryRoot root, const std::string& key, RegistryView view);

}  // namespace docbridge::platform
