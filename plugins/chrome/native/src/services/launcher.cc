#include "launcher.h"

#include <algorithm>
#include <string>
#include <utility>

#include "launch_command.h"
#include "log_text.h"
#include "program_lookup.h"
#include "this_process.h"
#include "writable_file.h"

namespace docbridge {

using platform::OpenFlags;

namespace {

// What became of a started program within `waitFor`.
LaunchOutcome exitWithin(platform::Process& process, std::chrono::milliseconds waitFor) {
  auto code = process.exitCodeWithin(waitFor);
  if (!code) return LaunchFailed{code.error()};
  if (!*code) return TimeoutReached{};
  return Exited{**code};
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

Result<platform::StartRequest> officeStartRequest(OfficeApplication officeApplication, std::string_view fileUrl) {
  const std::string office = TRY(findOfficeProgram(officeApplication));
  return powerShellRequest(powerShellCommandText(office, fileUrl));
}

LaunchOutcome runUrl(Logger& logger, OfficeApplication officeApplication, std::string_view url,
                     std::chrono::milliseconds waitFor) {
  auto command = officeStartRequest(officeApplication, url);
  if (!command) return LaunchFailed{command.error()};

  // Neither truncated nor appended to: each launch writes from the start.
  auto commandLog = openWritableFile(logger, std::string(commandLogName), OpenFlags::readWrite | OpenFlags::create);
  if (!commandLog) logger.println({"Failed to create log file for command:", loggedValue(commandLog.error().text())});
  auto nullDevice = platform::openNullDevice();
  if (!nullDevice) return LaunchFailed{nullDevice.error()};

  command->input = nullDevice->handle();
  command->output = commandLog ? commandLog->handle() : platform::standardError();
  command->error = command->output;

  // The host's own handles to the command log and the null device are
  // closed once the command has started (it has its own); a command still
  // running when the wait ends is let go, and goes on by itself.
  auto started = platform::startProcess(*command);
  nullDevice->close();
  if (commandLog) commandLog->close();
  if (!started) return LaunchFailed{started.error()};
  return exitWithin(*started, waitFor);
}

LaunchOutcome runShell(const ShellStart& start, const platform::ShellRequest& request,
                       std::chrono::milliseconds waitFor) {
  auto command = start(request);
  if (!command) return LaunchFailed{command.error()};
  auto nullDevice = platform::openNullDevice();
  if (!nullDevice) return LaunchFailed{nullDevice.error()};
  auto errors = platform::makePipe();
  if (!errors) return LaunchFailed{errors.error()};
  command->input = nullDevice->handle();
  command->output = nullDevice->handle();
  command->error = errors->write.handle();
  auto started = platform::startProcess(*command);
  nullDevice->close();
  errors->write.close();
  if (!started) return LaunchFailed{started.error()};

  // Its end is waited for first (the host is woken when it comes), then what
  // it wrote is read: a short text (the copy writes at most 1000 bytes, well
  // within a pipe's buffer), whose writers have all gone with it. A call
  // that has not ended by then goes on, and the pipe's end here closes with
  // this function.
  const auto deadline = std::chrono::steady_clock::now() + waitFor;
  const LaunchOutcome outcome = exitWithin(*started, waitFor);
  const auto* exited = std::get_if<Exited>(&outcome);
  if (!exited || exited->status == 0) return outcome;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  auto written = platform::readToEndWithin(errors->read.handle(), std::max(left, std::chrono::milliseconds(0)));
  std::string why = written && *written ? std::move(**written) : std::string();
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
  if (why.empty()) why = "exited with status " + std::to_string(exited->status);
  return LaunchFailed{Error::make(why)};
}

}  // namespace docbridge
