// The call to the desktop shell for a ShellRequest (shell_request.h). On
// Windows it is the shell's documented calls (shell_windows.cc); other
// systems, which serve for tests and the demo, start a stand-in program found
// on PATH that is told what would be shown (shell_posix.cc). The host makes
// the call in a copy of itself started for it (shellCallRequest), so that a
// shell that does not answer is left to itself like a launch, and nothing of
// it stays in the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "shell_request.h"
#include "subprocess.h"

namespace docbridge::platform {

// The stand-in's name on PATH on other systems; its arguments are the
// action's word (shellActionWord) and the path.
inline constexpr std::string_view shellStandInName = "docbridge-shell";

// The first argument of the copy of the host that makes one call; the
// action's word and the path follow. No browser starts a host this way: they
// pass an origin or a manifest path first.
inline constexpr std::string_view shellCallArgument = "--shell-call";

// This program started with shellCallArgument for `request`, detached.
Result<StartRequest> shellCallRequest(const ShellRequest& request);
// The request from the arguments after shellCallArgument.
Result<ShellRequest> shellRequestFromArguments(const std::vector<std::string>& arguments);

// Makes the call and waits for its answer, on the calling thread (on Windows
// COM is started for the call and ended after it). The shell shows the
// folder in a window of its own, which outlives the host.
Status callShell(const ShellRequest& request);

// The call callShell makes, in words, for `doctor --link`.
std::string shellCallText(const ShellRequest& request);

}  // namespace docbridge::platform
