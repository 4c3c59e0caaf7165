// Linux has no App Paths and no Windows PowerShell: the tests and the demo
// put a stand-in "powershell" on PATH, and the command names Office by its
// bare executable name.
#include "program_lookup.h"
#include "subprocess.h"

namespace docbridge {

Result<std::string> findPowerShell() { return platform::findInPath("powershell"); }

Result<std::string> findOfficeProgram(OfficeApplication application) {
  return std::string(executableName(application));
}

}  // namespace docbridge
