#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform.h"
#include "posix.h"

namespace docbridge::platform {
namespace {

Error systemError(const char* op, const std::string& path, int err) {
  return Error::make(std::string(op) + " " + path + ": " + systemText(err));
}

int fd(NativeHandle h) { return static_cast<int>(h); }

}  // namespace

void File::close() {
  if (isOpen()) ::close(fd(release()));
}

NativeHandle standardInput() { return STDIN_FILENO; }
NativeHandle standardOutput() { return STDOUT_FILENO; }
NativeHandle standardError() { return STDERR_FILENO; }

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
    src = src.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Result<File> openFile(const std::string& path, OpenFlags flags) {
  int oflags = O_CLOEXEC | O_NOCTTY;
  oflags |= hasFlag(flags, OpenFlags::readWrite) ? O_RDWR : O_RDONLY;
  if (hasFlag(flags, OpenFlags::create)) oflags |= O_CREAT;
  if (hasFlag(flags, OpenFlags::append)) oflags |= O_APPEND;
  if (hasFlag(flags, OpenFlags::truncate)) oflags |= O_TRUNC;
  const bool regularOnly = hasFlag(flags, OpenFlags::regularOnly);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; a
  // regular file ignores it, and it is cleared again below.
  if (regularOnly) oflags |= O_NONBLOCK;
  const mode_t mode = hasFlag(flags, OpenFlags::ownerOnly) ? 0600 : 0644;
  int f;
  do {
    f = ::open(path.c_str(), oflags, mode);
  } while (f < 0 && errno == EINTR);
  if (f < 0) return fail(systemError("open", path, errno));
  File file(f);
  if (regularOnly) {
    struct stat st;
    if (::fstat(f, &st) != 0) return fail(systemError("fstat", path, errno));
    if (!S_ISREG(st.st_mode)) return fail("open " + path + ": not a regular file");
    if (::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK) != 0) return fail(systemError("fcntl", path, errno));
  }
  return file;
}

Status narrowToOwner(NativeHandle handle) {
  struct stat st;
  if (::fstat(fd(handle), &st) != 0) return fail("fstat: " + systemText(errno));
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
  if (st.st_uid != ::geteuid()) return fail("owned by another user (uid " + std::to_string(st.st_uid) + ")");
  // The set-id bits go too: S_IRWXU alone is left.
  if (::fchmod(fd(handle), st.st_mode & S_IRWXU) != 0) return fail("fchmod: " + systemText(errno));
  return {};
}

Result<OpenFileFacts> openFileFacts(NativeHandle handle) {
  struct stat st;
  if (::fstat(fd(handle), &st) != 0) return fail("fstat: " + systemText(errno));
  return OpenFileFacts{S_ISDIR(st.st_mode), !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode),
                       static_cast<std::uint32_t>(st.st_nlink)};
}

Result<File> createPlainFile(const std::string& path, OpenFileFactsQuery facts) {
  int f;
  do {
    f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  } while (f < 0 && errno == EINTR);
  if (f < 0) return fail(systemError("create", path, errno));
  File file(f);
  auto found = facts(file.handle());
  if (found && !found->directory && !found->reparsePoint && found->links == 1) return file;
  file.close();
  ::unlink(path.c_str());  // the name we made; O_EXCL made sure it was ours
  if (!found) return fail(Error::wrap("create " + path + ": ", found.error()));
  return fail("create " + path + ": refused: not a plain file with one name");
}

Result<std::string> temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && dir[0] == '/' ? dir : "/tmp");
}

Result<PathState> probePath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return PathState::exists;
  if (errno == ENOENT) return PathState::notFound;
  return fail(systemError("stat", path, errno));
}

bool isExistingFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

Status makeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return {};
  const int err = errno;
  struct stat st;
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return fail(systemError("mkdir", path, err));
}

bool sameFilePath(const std::string& a, const std::string& b) { return a == b; }

Status replaceFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return fail(systemError("rename", from, errno));
}

Result<bool> removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  return fail(systemError("remove", path, errno));
}

Result<std::uint64_t> fileSize(NativeHandle handle) {
  struct stat st;
  if (::fstat(fd(handle), &st) != 0) return fail("fstat: " + systemText(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

Result<bool> isFileAtPath(NativeHandle handle, const std::string& path) {
  struct stat open, named;
  if (::fstat(fd(handle), &open) != 0) return fail("fstat: " + systemText(errno));
  if (::stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    return fail(systemError("stat", path, errno));
  }
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FilePathLock::~FilePathLock() {
  if (handle_ != invalidHandle) ::close(fd(handle_));
}

// The folder, not the file: the file may be renamed away and made anew
// while the lock is held.
Result<FilePathLock> lockFilePath(const std::string& path, std::chrono::milliseconds wait) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int f = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f < 0) return fail(systemError("open", folder, errno));
  FilePathLock lock(f);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(f, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno != EWOULDBLOCK && errno != EINTR) return fail(systemError("flock", folder, errno));
    if (std::chrono::steady_clock::now() >= deadline) return fail("flock " + folder + ": held by another process");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

LocalTime localTimeNow() {
  time_t now = ::time(nullptr);
  struct tm tm {};
  ::localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void prepareProcess() {
  // A standard descriptor the process was started without becomes the null
  // device (platform.h); left closed, the next file opened would take its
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
