#include "launcher.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "launch_command.h"
#include "program_lookup.h"
#include "writable_file.h"

namespace docbridge {
namespace {

using platform::OpenFlags;

// The one-slot queue from the worker to the waiting thread. Shared, because
// a worker that outlives a time-out still posts into it.
struct OutcomeSlot {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<LaunchOutcome> outcome;

  void post(LaunchOutcome value) {
    {
      std::lock_guard lock(mutex);
      outcome = std::move(value);
    }
    ready.notify_one();
  }
};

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
  if (!commandLog) logger.println({"Failed to create log file for command:", commandLog.error().text()});
  auto nullDevice = platform::openNullDevice();
  if (!nullDevice) return LaunchFailed{nullDevice.error()};

  command->input = nullDevice->handle();
  command->output = commandLog ? commandLog->handle() : platform::standardError();
  command->error = command->output;

  auto slot = std::make_shared<OutcomeSlot>();
  try {
    // The worker owns the host's handles to the command log and the null
    // device: it closes the null device's once the command has started (the
    // command has its own) and the command log's when the command has ended.
    std::thread([slot, request = std::move(*command), log = std::move(commandLog),
                 input = std::move(*nullDevice)]() mutable {
      auto started = platform::startProcess(request);
      input.close();
      if (!started) {
        slot->post(LaunchFailed{started.error()});
        return;
      }
      auto status = started->wait();
      slot->post(status ? LaunchOutcome(Exited{*status}) : LaunchOutcome(LaunchFailed{status.error()}));
      if (log) log->close();
    }).detach();
  } catch (const std::system_error& e) {
    return LaunchFailed{Error::make(std::string("failed to start a worker thread: ") + e.what())};
  }

  std::unique_lock lock(slot->mutex);
  if (!slot->ready.wait_for(lock, waitFor, [&] { return slot->outcome.has_value(); })) return TimeoutReached{};
  return std::move(*slot->outcome);
}

}  // namespace docbridge
