#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "file_system.h"
#include "posix.h"

namespace docbridge::platform {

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

Status replaceFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return fail(systemError("rename", from, errno));
}

Result<bool> removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  return fail(systemError("remove", path, errno));
}

}  // namespace docbridge::platform
