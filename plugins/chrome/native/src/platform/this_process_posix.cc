#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "this_process.h"
#include "posix.h"

namespace docbridge::platform {

NativeHandle standardInput() { return STDIN_FILENO; }

NativeHandle standardOutput() { return STDOUT_FILENO; }

NativeHandle standardError() { return STDERR_FILENO; }

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

void prepareProcess() {
  // A standard descriptor the process was started without becomes the null
  // device (this_process.h); left closed, the next file opened would take its
  // number and get what is meant for standard error, say. open takes the
  // lowest free number, so filling them in order puts each in its place.
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(standard, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != standard) ::close(null);
  }
  // A browser that closed our output must give Send a write error to log,
  // not a SIGPIPE that kills the host without a word.
  ::signal(SIGPIPE, SIG_IGN);
}

void exitProcess(int status) { ::_exit(status); }

}  // namespace docbridge::platform
