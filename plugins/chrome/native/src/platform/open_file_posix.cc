#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "open_file.h"
#include "posix.h"

namespace docbridge::platform {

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

}  // namespace docbridge::platform
