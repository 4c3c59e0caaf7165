// What the system says about a folder that decides whether every user's
// browser may be pointed at a program in it: where programs for every user
// are installed (Windows), and who owns a folder and who may write to it
// (POSIX). machine_folders_windows.cc and machine_folders_posix.cc implement
// it. Paths are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "errors.h"

namespace docbridge::platform {

// `path` made absolute with "." and ".." taken out, as the system resolves
// it: GetFullPathNameW on Windows; realpath elsewhere, which resolves
// symbolic links too and so needs the path to exist.
Result<std::string> fullPath(const std::string& path);

// The folders programs for every user are installed in, which only
// administrators may change: FOLDERID_ProgramFiles and
// FOLDERID_ProgramFilesX86 on Windows. None on other systems, where a
// folder's owner and mode tell that instead (fileOwnership).
Result<std::vector<std::string>> machineProgramFolders();

struct FileOwnership {
  bool ownedBySuperuser = false;       // owner root (uid 0)
  bool writableByGroupOrOthers = true;  // mode bits S_IWGRP or S_IWOTH
};
// What stat says of `path` (links followed). Windows decides access by access
// lists, which this does not read: there it fails.
Result<FileOwnership> fileOwnership(const std::string& path);

}  // namespace docbridge::platform
