// The parts of subprocess.h that are the same on every system.
#include "subprocess.h"

#include "utf8_path.h"

namespace docbridge::platform {

Result<std::string> programBesideThisOne(std::string_view name) {
  auto self = currentExecutablePath();
  if (!self) return self;
  const std::string fileName = std::string(name) + std::string(executableSuffix);
  return utf8FromPath(pathFromUtf8(*self).parent_path() / pathFromUtf8(fileName));
}

}  // namespace docbridge::platform
