/*
 * On POSIX, the path lock is an exclusive flock on the folder that holds the path. It is retried
 * every 5 ms until it is taken, fails, or the wait has passed. FilePathLock owns the descriptor,
 * and its destructor closes it, which releases the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "file_lock.h"
#include "posix.h"

namespace docbridge::platform {

FilePathLock::~FilePathLock() {
  if (handle_ != invalidHandle) ::close(fd(handle_));
}

// The folder, not the file: the file may be renamed away and made anew
// while the lock is held.
Result<FilePathLock> lockFilePath(const std::string& path, std::chrono::milliseconds wait) {
  const std::size_t slash = path.rfind('/');
  // For example, "a.txt" locks ".", "/a.txt" locks "/", and "/x/y/a.txt" locks "/x/y".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int f = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f < 0) return fail(systemError("open", folder, errno));
  // Wrapped at once, so every failing return below closes the descriptor.
  FilePathLock lock(f);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(f, LOCK_EX | LOCK_NB) == 0) return lock;
    // An interrupted flock is retried like a busy one.
    if (errno != EWOULDBLOCK && errno != EINTR) return fail(systemError("flock", folder, errno));
    if (std::chrono::steady_clock::now() >= deadline) return fail("flock " + folder + ": held by another process");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace docbridge::platform
