#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "machine_folders.h"
#include "posix.h"

namespace docbridge::platform {

Result<std::string> fullPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return fail("resolve " + path + ": " + systemText(errno));
  return std::string(resolved.get());
}

Result<std::vector<std::string>> machineProgramFolders() { return std::vector<std::string>{}; }

Result<FileOwnership> fileOwnership(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail("stat " + path + ": " + systemText(errno));
  return FileOwnership{.ownedBySuperuser = st.st_uid == 0,
                       .writableByGroupOrOthers = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0};
}

}  // namespace docbridge::platform
