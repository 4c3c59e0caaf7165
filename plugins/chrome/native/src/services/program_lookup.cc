#include "program_lookup.h"

#include "subprocess.h"

namespace docbridge {

Result<std::string> findPowerShell() { return platform::findInPath("powershell"); }

Result<std::string> findOfficeProgram(OfficeApplication application) {
  return std::string(executableName(application));
}

}  // namespace docbridge
