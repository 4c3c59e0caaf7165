// Waits a bounded time for work done on a thread of its own. The thread is
// detached: work that outlives the wait goes on to its end, and its result is
// dropped then. Used where the host must answer within a limit whatever a
// started program does (a launch, a round trip to a host being checked).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "errors.h"

namespace docbridge {

// The result of `work()` when it is ready within `limit`; nullopt when the
// limit passes first; an error when no thread could be started for it.
// `work` may be move-only; it is moved to the thread.
template <class T, class Work>
Result<std::optional<T>> resultWithin(std::chrono::milliseconds limit, Work work) {
  // Shared, because a worker that outlives the wait still posts into it.
  struct Slot {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> result;
  };
  auto slot = std::make_shared<Slot>();
  try {
    std::thread([slot, work = std::move(work)]() mutable {
      T result = work();
      {
        std::lock_guard lock(slot->mutex);
        slot->result = std::move(result);
      }
      slot->ready.notify_one();
    }).detach();
  } catch (const std::system_error& e) {
    return fail(std::string("failed to start a worker thread: ") + e.what());
  }
  std::unique_lock lock(slot->mutex);
  if (!slot->ready.wait_for(lock, limit, [&] { return slot->result.has_value(); })) return std::optional<T>{};
  return std::move(slot->result);
}

}  // namespace docbridge
