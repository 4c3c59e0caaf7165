// No desktop shell to ask here: the stand-in on PATH is started, detached
// like a launch, with the action's word and the path, and its exit status
// tells whether it showed them.
#include "shell.h"
#include "subprocess.h"

namespace docbridge::platform {

Status callShell(const ShellRequest& request) {
  StartRequest start;
  start.program = TRY(findInPath(shellStandInName));
  start.arguments = {std::string(shellActionWord(request.action)), request.path};
  start.detached = true;
  Process process = TRY(startProcess(start));
  const std::uint32_t status = TRY(process.wait());
  if (status != 0) return fail(std::string(shellStandInName) + " exited with status " + std::to_string(status));
  return {};
}

std::string shellCallText(const ShellRequest& request) {
  return std::string(shellStandInName) + " " + std::string(shellActionWord(request.action)) + " " + request.path;
}

}  // namespace docbridge::platform
