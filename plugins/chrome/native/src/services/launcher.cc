#include "launcher.h"

#include "launch_command.h"
#include "log_text.h"
#include "program_lookup.h"
#include "result_within.h"
#include "writable_file.h"

namespace docbridge {

using platform::OpenFlags;

namespace {

// A worker's outcome, or what its wait came to.
LaunchOutcome outcomeWithin(Result<std::optional<LaunchOutcome>> outcome) {
  if (!outcome) return LaunchFailed{outcome.error()};
  if (!*outcome) return TimeoutReached{};
  return std::move(**outcome);
}

}  // namespace

Result<platform::StartRequest> powerShellRequest(std::string command) {
  // By full path on Windows, so nothing planted on PATH or in the current
  // folder runs in its place.
  platform::StartRequest request;
  request.program = TRY(findPowerShell());
  request.arguments = {std::move(command)};
  request.detached = true;
  return request;
}

Result<platform::StartRequest> open(OfficeApplication officeApplication, std::string_view fileUrl) {
  const std::string office = TRY(findOfficeProgram(officeApplication));
  return powerShellRequest(powerShellCommandText(office, fileUrl));
}

LaunchOutcome runUrl(Logger& logger, OfficeApplication officeApplication, std::string_view url,
                     std::chrono::milliseconds waitFor) {
  auto command = open(officeApplication, url);
  if (!command) return LaunchFailed{command.error()};

  // Neither truncated nor appended to: each launch writes from the start.
  auto commandLog = openWritableFile(logger, std::string(commandLogName), OpenFlags::readWrite | OpenFlags::create);
  if (!commandLog) logger.println({"Failed to create log file for command:", loggedValue(commandLog.error().text())});
  auto nullDevice = platform::openNullDevice();
  if (!nullDevice) return LaunchFailed{nullDevice.error()};

  command->input = nullDevice->handle();
  command->output = commandLog ? commandLog->handle() : platform::standardError();
  command->error = command->output;

  // The worker owns the host's handles to the command log and the null
  // device: it closes the null device's once the command has started (the
  // command has its own) and the command log's when the command has ended,
  // before it tells what became of the command.
  auto outcome = resultWithin<LaunchOutcome>(
      waitFor, [request = std::move(*command), log = std::move(commandLog),
                input = std::move(*nullDevice)]() mutable -> LaunchOutcome {
        auto started = platform::startProcess(request);
        input.close();
        auto status = started ? started->wait() : Result<std::uint32_t>(fail(started.error()));
        if (log) log->close();
        if (!status) return LaunchFailed{status.error()};
        return Exited{*status};
      });
  return outcomeWithin(std::move(outcome));
}

LaunchOutcome runShell(const ShellCall& call, const platform::ShellRequest& request, std::chrono::milliseconds waitFor) {
  return outcomeWithin(resultWithin<LaunchOutcome>(waitFor, [call, request]() -> LaunchOutcome {
    const Status shown = call(request);
    if (!shown) return LaunchFailed{shown.error()};
    return Exited{0};
  }));
}

}  // namespace docbridge
