// The lookups bound to the real registry and system folder.
#include "file_system.h"
#include "program_lookup.h"

namespace docbridge {

Result<std::string> findPowerShell() {
  auto system = platform::systemDirectory();
  if (!system) return fail(Error::wrap("powershell is not installed: ", system.error()));
  std::string path = *system + "\\WindowsPowerShell\\v1.0\\powershell.exe";
  if (!platform::isExistingFile(path)) return fail("powershell is not installed: " + path + " does not exist");
  return path;
}

Result<std::string> findOfficeProgram(OfficeApplication application) {
  const auto defaultValue = [](platform::RegistryRoot root, const std::string& key, platform::RegistryView view) {
    return platform::readRegistryValue(root, key, "", view);
  };
  return appPathsProgram(executableName(application), defaultValue, platform::isExistingFile);
}

}  // namespace docbridge
