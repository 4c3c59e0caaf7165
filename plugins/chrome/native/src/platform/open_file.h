// Opening a file, and what an open file is: its size, its kind, whether a
// path still names it.
#pragma once

#include <cstdint>
#include <string>

#include "errors.h"
#include "file.h"
#include "native_handle.h"

namespace docbridge::platform {

enum class OpenFlags : unsigned {
  readWrite = 1U << 0,
  create = 1U << 1,
  append = 1U << 2,
  truncate = 1U << 3,  // an existing file is emptied first
  // Anything but a regular file (a FIFO, a device, a folder) is refused,
  // without waiting for it: opening a FIFO to read blocks until a writer
  // comes.
  regularOnly = 1U << 4,
  // A file it creates may be read and written by its owner alone (0600 on
  // POSIX); on Windows it takes the folder's inherited permissions, as
  // every file does.
  ownerOnly = 1U << 5,
};
constexpr OpenFlags operator|(OpenFlags a, OpenFlags b) {
  return static_cast<OpenFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(OpenFlags set, OpenFlags flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// Opens a file shared for reading and writing by other processes and, on
// Windows, for renaming and deleting too (FILE_SHARE_DELETE), so that a log
// another process holds open can still be rotated. A created file is an
// ordinary, writable file.
Result<File> openFile(const std::string& path, OpenFlags flags);
// Makes an open file its owner's alone, for a file made before that was
// the rule: on POSIX, a regular file of the running user's own loses
// every right of its group and of others and keeps its owner's (0644 and
// 0640 become 0600, 0400 stays), on the open file (fchmod), so no rename
// in between can point it at another. Anything but a regular file (such
// as a link to the null device) is left as it is; so is a file of another
// user, which is an error. On Windows nothing is done: files there take
// their folder's permissions (OpenFlags::ownerOnly).
Status narrowToOwner(NativeHandle handle);
// What the file system says of an open file: enough to tell a plain file
// from a folder, a link or a second name of another file.
struct OpenFileFacts {
  bool directory = false;
  // A symbolic link, junction or other reparse point (POSIX: anything but a
  // regular file or a folder).
  bool reparsePoint = false;
  std::uint32_t links = 1;    // names the file has (hard links)
};
Result<OpenFileFacts> openFileFacts(NativeHandle handle);
using OpenFileFactsQuery = Result<OpenFileFacts> (*)(NativeHandle);
// Creates `path` for writing, only when nothing at all is there (never opens
// an existing file, link or folder), without following a link at its last
// name (FILE_FLAG_OPEN_REPARSE_POINT, O_NOFOLLOW), and checks through `facts`
// that what it opened is a plain file with one name; anything else is
// removed again and refused. Only its owner may read it on POSIX (0600).
Result<File> createPlainFile(const std::string& path, OpenFileFactsQuery facts = openFileFacts);
// The size in bytes of the open file.
Result<std::uint64_t> fileSize(NativeHandle handle);
// Whether `path` names the open file (the same device and file number);
// false when it names another file or none.
Result<bool> isFileAtPath(NativeHandle handle, const std::string& path);

}  // namespace docbridge::platform
