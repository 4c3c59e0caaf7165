// Starts the Office application for a validated link through PowerShell, or
// asks the shell to open a folder or show a file in its folder, and tells,
// within a time limit, what became of it. The launch goes on when the limit
// passes or the host ends; the wait is made on the calling thread and leaves
// nothing behind in the host (no thread, no handle).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <variant>

#include "errors.h"
#include "logger.h"
#include "office_application.h"
#include "shell_request.h"
#include "subprocess.h"

namespace docbridge {

// Where PowerShell's output goes, written from its start by each launch.
inline constexpr std::string_view commandLogName = "cmd.log";

// What became of a launch within its limit.
struct TimeoutReached {};  // still running when the limit passed
struct Exited {
  std::uint32_t status;  // the 32-bit exit code
};
struct LaunchFailed {
  Error error;  // PowerShell or Office not found, the system refused to start it, or its end could not be read
};
using LaunchOutcome = std::variant<TimeoutReached, Exited, LaunchFailed>;

// Returns the start request (not a started process) of PowerShell opening
// one validated link's file URL (ValidatedLink::fileUrl: the part after the
// argument marker, e.g. file:///C:/Docs/report.docx) in `officeApplication`: PowerShell and the Office
// program as findPowerShell and findOfficeProgram give them, PowerShell
// started by its full path with the command text as its one argument,
// detached from the host. The standard handles are the caller's to set.
Result<platform::StartRequest> officeStartRequest(OfficeApplication officeApplication, std::string_view fileUrl);
// The same start of PowerShell for any command text (the install diagnosis
// asks it for its language mode this way).
Result<platform::StartRequest> powerShellRequest(std::string command);

// Output of the command goes to the command log (or, when that cannot be
// opened, to the host's standard error).
LaunchOutcome runUrl(Logger& logger, OfficeApplication officeApplication, std::string_view url,
                     std::chrono::milliseconds waitFor);

// The program that makes the call to the shell: platform::shellCallRequest,
// or what a test gives.
using ShellStart = std::function<Result<platform::StartRequest>(const platform::ShellRequest&)>;

// Starts the program `start` gives for `request` and waits for it up to
// `waitFor`: Exited with status 0 when it made the call, LaunchFailed with
// what it wrote to its standard error when it failed, TimeoutReached when it
// has not ended by then (it goes on).
LaunchOutcome runShell(const ShellStart& start, const platform::ShellRequest& request,
                       std::chrono::milliseconds waitFor);

}  // namespace docbridge
