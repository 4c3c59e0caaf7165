// The Windows registry, as far as registering the host needs it: the default
// value of a key under HKCU or HKLM. Implemented in registry_windows.cc only;
// nothing on other systems calls it. Keys and values are UTF-8.
#pragma once

#include <optional>
#include <string>

#include "errors.h"

namespace docbridge::platform {

enum class RegistryRoot { currentUser, localMachine };

// "HKCU\" or "HKLM\" followed by `key`, for messages.
std::string registryKeyText(RegistryRoot root, const std::string& key);

// Creates the key when it is missing.
Status setRegistryDefaultValue(RegistryRoot root, const std::string& key, const std::string& value);
// Nothing when the key or its default value is missing or is not a string.
std::optional<std::string> registryDefaultValue(RegistryRoot root, const std::string& key);
Status deleteRegistryKey(RegistryRoot root, const std::string& key);

}  // namespace docbridge::platform
