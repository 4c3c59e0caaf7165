/*
 * Gives File::close and the handle read and write functions their POSIX bodies, retrying any call
 * a signal interrupted. readToEndWithin waits in poll rather than in read, so a silent pipe cannot
 * hold it past its deadline. It returns the text once read reports end of input.
 */
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "file.h"
#include "posix.h"

namespace docbridge::platform {

void File::close() {
  // release empties the handle first, so a second close does nothing.
  if (isOpen()) ::close(fd(release()));
}

Result<std::size_t> readSome(NativeHandle handle, std::span<char> dst) {
  for (;;) {
    ssize_t n = ::read(fd(handle), dst.data(), dst.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return fail("read: " + systemText(errno));
  }
}

Result<std::optional<std::string>> readToEndWithin(NativeHandle handle, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  char buffer[4096];
  for (;;) {
    // What is there already is read even when the limit has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd(handle), POLLIN, 0};
    const int polled =
        ::poll(&ready, 1, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000)));
    if (polled < 0 && errno != EINTR) return fail("poll: " + systemText(errno));
    // Nothing ready, or an interrupted poll, loops while time remains. Once the deadline has
    // passed, nullopt is returned and the text read so far is dropped.
    if (polled <= 0) {
      if (std::chrono::steady_clock::now() >= deadline) return std::optional<std::string>{};
      continue;
    }
    // POLLHUP with nothing left to read is the end; read() tells which.
    const std::size_t got = TRY(readSome(handle, buffer));
    if (got == 0) return std::optional<std::string>(std::move(text));
    text.append(buffer, got);
  }
}

Status writeAll(NativeHandle handle, std::span<const char> src) {
  while (!src.empty()) {
    ssize_t n = ::write(fd(handle), src.data(), src.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write: " + systemText(errno));
    }
    // A short write leaves the rest for the next round.
    src = src.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace docbridge::platform
