#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "subprocess.h"

extern char** environ;

namespace docbridge::platform {
namespace {

std::string systemText(int err) { return std::strerror(err); }

pid_t pid(NativeHandle h) { return static_cast<pid_t>(h); }

// posix_spawn's objects, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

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

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, invalidHandle)), id_(other.id_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    handle_ = std::exchange(other.handle_, invalidHandle);
    id_ = other.id_;
  }
  return *this;
}

Process::~Process() = default;

Result<std::uint32_t> Process::wait() {
  if (handle_ == invalidHandle) return fail("wait: no process");
  int status = 0;
  for (;;) {
    if (::waitpid(pid(handle_), &status, 0) >= 0) break;
    if (errno != EINTR) return fail("wait: " + systemText(errno));
  }
  handle_ = invalidHandle;
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return fail("terminated by signal " + std::to_string(WTERMSIG(status)));
  return fail("ended in an unknown way");
}

Result<Process> startProcess(const StartRequest& request) {
  SpawnSetup setup;
  // Every descriptor the host opens is close-on-exec; these three are the
  // only ones the program gets.
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const NativeHandle sources[3] = {request.input, request.output, request.error};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] == invalidHandle) return fail("start " + request.program + ": missing standard handle");
    posix_spawn_file_actions_adddup2(&setup.actions, static_cast<int>(sources[i]), targets[i]);
  }
  // Whatever the host itself inherited without close-on-exec stops here too.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  if (request.workingDirectory) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingDirectory->c_str());
  }

  // The host ignores SIGPIPE, and ignored signals survive exec: give the
  // program the default handling and an empty mask.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigmask(&setup.attributes, &empty);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (request.detached) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&setup.attributes, flags);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const std::string& arg : request.arguments) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  int err = ::posix_spawn(&child, request.program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (err != 0) return fail("start " + request.program + ": " + systemText(err));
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

std::vector<std::string> commandLineArguments(int argc, char** argv) {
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
