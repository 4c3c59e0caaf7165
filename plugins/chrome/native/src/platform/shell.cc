// The parts of shell.h that are the same on every system.
#include "shell.h"

namespace docbridge::platform {

Result<StartRequest> shellCallRequest(const ShellRequest& request) {
  StartRequest start;
  start.program = TRY(currentExecutablePath());
  start.arguments = {std::string(shellCallArgument), std::string(shellActionWord(request.action)), request.path};
  start.detached = true;
  return start;
}

Result<ShellRequest> shellRequestFromArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return fail("expected an action and a path");
  for (const ShellAction action : {ShellAction::openFolder, ShellAction::showInFolder}) {
    if (arguments[0] == shellActionWord(action)) return ShellRequest{action, arguments[1]};
  }
  return fail("unknown action: " + arguments[0]);
}

}  // namespace docbridge::platform
