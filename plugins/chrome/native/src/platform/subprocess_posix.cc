#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "posix.h"
#include "subprocess.h"

extern char** environ;

namespace docbridge::platform {
namespace {

pid_t pid(NativeHandle h) { return static_cast<pid_t>(h); }

// posix_spawn's objects, released on every path once made.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool actionsMade = false;
  bool attributesMade = false;
  SpawnSetup() = default;
  ~SpawnSetup() {
    if (actionsMade) posix_spawn_file_actions_destroy(&actions);
    if (attributesMade) posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

bool isOpenDescriptor(NativeHandle h) { return h != invalidHandle && ::fcntl(static_cast<int>(h), F_GETFD) != -1; }

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Result<Pipe> makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail("pipe: " + systemText(errno));
  return Pipe{File(fds[0]), File(fds[1])};
}

Result<File> openNullDevice() {
  int f = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (f < 0) return fail("open /dev/null: " + systemText(errno));
  return File(f);
}

namespace {

// Children let go of before they were waited for (a launch still running
// when the host stopped waiting). Each is collected once it has ended, at the
// next start or let-go, so that a host that stays open does not gather
// zombies; what is listed is bounded by what is still running.
std::mutex lettingGo;
std::vector<pid_t> letGo;

void collectEnded() {
  std::erase_if(letGo, [](pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) != 0;  // ended and collected, or not ours any more
  });
}

}  // namespace

void Process::closeHandle() {
  if (handle_ == invalidHandle) return;
  const std::lock_guard lock(lettingGo);
  collectEnded();
  letGo.push_back(pid(handle_));
  handle_ = invalidHandle;
}

namespace {

Result<std::uint32_t> exitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return fail("terminated by signal " + std::to_string(WTERMSIG(status)));
  return fail("ended in an unknown way");
}

}  // namespace

Result<std::uint32_t> Process::wait() {
  if (handle_ == invalidHandle) return fail("wait: no process");
  int status = 0;
  for (;;) {
    if (::waitpid(pid(handle_), &status, 0) >= 0) break;
    if (errno != EINTR) return fail("wait: " + systemText(errno));
  }
  handle_ = invalidHandle;
  return exitCodeOf(status);
}

// waitpid has no time limit. On Linux a pidfd of the child becomes
// readable when it ends (https://man7.org/linux/man-pages/man2/pidfd_open.2.html),
// so poll() wakes at that moment; elsewhere, or without pidfds, it is asked
// without blocking at growing intervals. waitpid then collects it.
Result<std::optional<std::uint32_t>> Process::exitCodeWithin(std::chrono::milliseconds limit) {
  if (handle_ == invalidHandle) return fail("wait: no process");
  const auto deadline = std::chrono::steady_clock::now() + limit;
  struct PidFd {
    int fd = -1;
    ~PidFd() {
      if (fd >= 0) ::close(fd);
    }
  } pidfd;
#ifdef SYS_pidfd_open
  pidfd.fd = static_cast<int>(::syscall(SYS_pidfd_open, pid(handle_), 0));
#endif
  auto interval = std::chrono::microseconds(50);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid(handle_), &status, WNOHANG);
    if (ended < 0 && errno != EINTR) return fail("wait: " + systemText(errno));
    if (ended > 0) {
      handle_ = invalidHandle;
      return std::optional(TRY(exitCodeOf(status)));
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return std::optional<std::uint32_t>{};
    if (pidfd.fd >= 0) {
      pollfd ready{pidfd.fd, POLLIN, 0};
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      (void)::poll(&ready, 1, static_cast<int>(std::min<decltype(wait)>(wait, 60'000)));
    } else {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(interval, left));
      interval = std::min(interval * 2, std::chrono::microseconds(5000));
    }
  }
}

// The pid stays ours until it is waited for, so the signal cannot reach
// another process that took the number.
Status Process::terminate() {
  if (handle_ == invalidHandle) return fail("kill: no process");
  if (::kill(pid(handle_), SIGKILL) != 0) return fail("kill: " + systemText(errno));
  return {};
}

Result<Process> startProcess(const StartRequest& request) {
  {
    const std::lock_guard lock(lettingGo);
    collectEnded();
  }
  // Each posix_spawn function returns an error number (errno is not set).
  const auto check = [&](int err) -> Status {
    if (err != 0) return fail("start " + request.program + ": " + systemText(err));
    return {};
  };
  SpawnSetup setup;
  TRY(check(posix_spawn_file_actions_init(&setup.actions)));
  setup.actionsMade = true;
  TRY(check(posix_spawnattr_init(&setup.attributes)));
  setup.attributesMade = true;

  // Every descriptor the host opens is close-on-exec; these three are the
  // only ones the program gets. One that is missing or closed is the null
  // device, opened in the program's place for it.
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const NativeHandle sources[3] = {request.input, request.output, request.error};
  for (int i = 0; i < 3; ++i) {
    TRY(check(isOpenDescriptor(sources[i])
                  ? posix_spawn_file_actions_adddup2(&setup.actions, static_cast<int>(sources[i]), targets[i])
                  : posix_spawn_file_actions_addopen(&setup.actions, targets[i], "/dev/null", O_RDWR, 0)));
  }
  // Whatever the host itself inherited without close-on-exec stops here too.
  TRY(check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3)));
  if (request.workingDirectory) {
    TRY(check(posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingDirectory->c_str())));
  }

  // The host ignores SIGPIPE, and ignored signals survive exec: give the
  // program the default handling and an empty mask.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  TRY(check(posix_spawnattr_setsigdefault(&setup.attributes, &defaults)));
  sigset_t empty;
  sigemptyset(&empty);
  TRY(check(posix_spawnattr_setsigmask(&setup.attributes, &empty)));
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (request.detached) flags |= POSIX_SPAWN_SETSID;
  TRY(check(posix_spawnattr_setflags(&setup.attributes, flags)));

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const std::string& arg : request.arguments) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  TRY(check(::posix_spawn(&child, request.program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)));
  return Process(child, static_cast<std::uint32_t>(child));
}

Result<std::string> findInPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return fail("look up " + std::string(name) + ": not a bare program name");
  }
  const char* path = ::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    // Empty and relative entries would search the current directory.
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (isExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return fail("exec: \"" + std::string(name) + "\": executable file not found in PATH");
}

Result<std::vector<std::string>> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

Result<std::string> currentExecutablePath() {
  std::string buffer(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n < 0) return fail("readlink /proc/self/exe: " + systemText(errno));
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace docbridge::platform
