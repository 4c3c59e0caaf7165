#include "program_lookup.h"

#include "windows_path.h"

namespace docbridge {
namespace {

// Registrations are sometimes written quoted, as on a command line.
std::string_view withoutSurroundingQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

Result<std::string> appPathsProgram(std::string_view executable, const AppPathsReader& read,
                                    const std::function<bool(const std::string&)>& isExistingFile) {
  const std::string notInstalled = std::string(executable) + " is not installed: ";
  const std::string key = std::string(appPathsKey) + std::string(executable) + ".exe";
  for (const AppPathsPlace& place : appPathsOrder) {
    auto value = read(place.root, key, place.view);
    if (!value) return fail(Error::wrap(notInstalled, value.error()));
    if (!*value) continue;
    const std::string where = platform::registryKeyText(place.root, key, place.view);
    const platform::RegistryValue& registered = **value;
    if (registered.type != platform::RegistryValue::Type::string &&
        registered.type != platform::RegistryValue::Type::expandString) {
      return fail(notInstalled + where + " does not hold a path");
    }
    const std::string path(withoutSurroundingQuotes(registered.text));
    if (!isAbsoluteWindowsPath(std::string_view(path))) {
      return fail(notInstalled + where + " names \"" + path + "\", not an absolute path");
    }
    if (!isExistingFile(path)) return fail(notInstalled + where + " names " + path + ", which does not exist");
    return path;
  }
  return fail(notInstalled + "no App Paths registration");
}

}  // namespace docbridge
