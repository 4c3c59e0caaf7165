#include "launcher.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "launch_command.h"
#include "platform/process.h"
#include "writable_file.h"

namespace docbridge {
namespace {

using platform::OpenFlags;

// The one-slot queue from the worker to the waiting thread. Shared, because
// a worker that outlives a time-out still posts into it.
struct OutcomeSlot {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<Result<std::uint32_t>> outcome;  // exit code, or why it could not start

  void post(Result<std::uint32_t> value) {
    {
      std::lock_guard lock(mutex);
      outcome = std::move(value);
    }
    ready.notify_one();
  }
};

}  // namespace

const Error& TimeoutReachedError() {
  static const Error err = Error::make("timeout reached");
  return err;
}

Status runUrl(Logger& logger, std::string_view officeApplication, std::string_view url,
              std::chrono::milliseconds waitFor) {
  auto command = open(officeApplication, url);
  if (!command) return fail(command.error());

  // Neither truncated nor appended to: each launch writes from the start.
  auto commandLog = openWritableFile(logger, std::string(commandLogName), OpenFlags::readWrite | OpenFlags::create);
  if (!commandLog) logger.println({"Failed to create log file for command:", commandLog.error().text()});
  auto nullDevice = platform::openNullDevice();
  if (!nullDevice) return fail(nullDevice.error());

  command->input = nullDevice->handle();
  command->output = commandLog ? commandLog->handle() : platform::standardError();
  command->error = command->output;

  auto slot = std::make_shared<OutcomeSlot>();
  try {
    // The worker owns the host's handles to the command log and the null
    // device, and closes them when the command has ended.
    std::thread([slot, request = std::move(*command), log = std::move(commandLog),
                 input = std::move(*nullDevice)]() mutable {
      auto started = platform::startProcess(request);
      input.close();
      if (!started) {
        slot->post(fail(started.error()));
        return;
      }
      slot->post(started->wait());
      if (log) log->close();
    }).detach();
  } catch (const std::system_error& e) {
    return fail(std::string("failed to start a worker thread: ") + e.what());
  }

  std::unique_lock lock(slot->mutex);
  if (!slot->ready.wait_for(lock, waitFor, [&] { return slot->outcome.has_value(); })) {
    return fail(TimeoutReachedError());
  }
  Result<std::uint32_t> outcome = std::move(*slot->outcome);
  lock.unlock();
  if (!outcome) return fail(outcome.error());
  if (*outcome != 0) {
    logger.log("Failed to start process. Please read cmd.log for more information");
    return fail("exit status " + std::to_string(*outcome));
  }
  return {};
}

}  // namespace docbridge
