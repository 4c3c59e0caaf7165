// The operating-system services the host needs, kept thin. platform_posix.cc
// and platform_windows.cc implement this header, platform.cc the part built
// on the rest of it; nothing else in the host includes a system header. All
// texts (paths, environment values) are UTF-8.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "native_handle.h"

namespace docbridge::platform {

// Owns one native handle and closes it when destroyed. Every handle the
// host opens is non-inheritable, so no started program gets it by accident.
class File {
 public:
  File() = default;
  explicit File(NativeHandle handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(other.release()) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.release();
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool isOpen() const { return handle_ != invalidHandle; }
  NativeHandle handle() const { return handle_; }
  NativeHandle release() {
    NativeHandle h = handle_;
    handle_ = invalidHandle;
    return h;
  }
  void close();

 private:
  NativeHandle handle_ = invalidHandle;
};

// The three standard handles as the process received them (not owned).
// One the process was started without is the null device to a program it
// starts (StartRequest). On POSIX prepareProcess also puts the null device in
// its place, so that no file opened later takes its number; on Windows it
// stays the null handle, which no later handle can become.
NativeHandle standardInput();
NativeHandle standardOutput();
NativeHandle standardError();

// Reads at most dst.size() bytes. 0 means end of input, which includes a pipe
// whose writing side has gone away.
Result<std::size_t> readSome(NativeHandle handle, std::span<char> dst);
// Appends everything up to the end of input to `text`; what arrived before
// a failure stays there.
Status readToEnd(NativeHandle handle, std::string& text);
// Everything up to the end of a pipe's input when it comes within `limit`,
// nullopt when the limit passes first. Read on the calling thread, so that
// nothing goes on reading once the caller has given up.
Result<std::optional<std::string>> readToEndWithin(NativeHandle handle, std::chrono::milliseconds limit);
// Writes all bytes (repeating short writes) or fails.
Status writeAll(NativeHandle handle, std::span<const char> src);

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

enum class PathState { exists, notFound };
// `notFound` only when the system says the file, the path or the network path
// does not exist; any other failure to look is an error.
Result<PathState> probePath(const std::string& path);
// A folder that is there by the time it is made (made by another process in
// the meantime) counts as made; anything else in its place does not.
Status makeDirectory(const std::string& path);
// Whether two paths name the same file the way the system compares names:
// on Windows made full and compared ignoring case, elsewhere byte for byte.
bool sameFilePath(const std::string& a, const std::string& b);
// Renames `from` to `to`, replacing `to` in one step.
Status replaceFile(const std::string& from, const std::string& to);
// Writes `text` to a temporary file beside `path` and renames it over `path`
// (replaceFile), so a reader finds the old file or the new one, never half.
Status writeFileReplacing(const std::string& path, std::string_view text);
// The whole regular file; nothing when the system says it does not exist
// (probePath); an error when it is there but cannot be opened or read, or is
// something else (a FIFO or a device is never waited on).
Result<std::optional<std::string>> readFile(const std::string& path);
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
// For a file written by a privileged program in a folder others may have
// put things in: `text` goes to a new file made by createPlainFile beside
// `path`, which is then renamed over `path`. Whatever was at `path` (a file,
// a link) is replaced as a name, never written through.
Status writeNewFileReplacing(const std::string& path, std::string_view text,
                             OpenFileFactsQuery facts = openFileFacts);
// The running user's folder for temporary files (GetTempPathW; TMPDIR or /tmp).
Result<std::string> temporaryFolder();
// Makes the folder and every missing folder above it (makeDirectory).
Status makeDirectories(const std::string& path);
// Removes a file; false when there was none.
Result<bool> removeFile(const std::string& path);
// Whether `path` names a file (not a folder) that is there to be run or read.
bool isExistingFile(const std::string& path);
// Windows only: the system folder (GetSystemDirectoryW), e.g.
// C:\Windows\System32. Not implemented on other systems.
Result<std::string> systemDirectory();
// The size in bytes of the open file.
Result<std::uint64_t> fileSize(NativeHandle handle);
// Whether `path` names the open file (the same device and file number);
// false when it names another file or none.
Result<bool> isFileAtPath(NativeHandle handle, const std::string& path);

// Held until destroyed; see lockFilePath.
class FilePathLock {
 public:
  explicit FilePathLock(NativeHandle handle) : handle_(handle) {}
  FilePathLock(FilePathLock&& other) noexcept : handle_(other.handle_) { other.handle_ = invalidHandle; }
  FilePathLock& operator=(FilePathLock&&) = delete;
  FilePathLock(const FilePathLock&) = delete;
  FilePathLock& operator=(const FilePathLock&) = delete;
  ~FilePathLock();

 private:
  NativeHandle handle_;
};

// Serialises the processes that lock the same file path (on Windows, those
// of one session), whatever happens to the file meanwhile: renamed, made
// anew or never made. Waits at most `wait` for another holder. Opens no
// handle to the file itself: on POSIX it is flock on the file's folder, on
// Windows a named mutex whose name stands for the full path, compared as
// Windows compares file names.
Result<FilePathLock> lockFilePath(const std::string& path, std::chrono::milliseconds wait);

// Empty optional when the variable is unset.
std::optional<std::string> environmentVariable(const char* name);

constexpr char pathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif
// On Windows a path starting with two separators names a network share.
constexpr bool leadingSeparatorPairNamesShare =
#ifdef _WIN32
    true;
#else
    false;
#endif
// What the file name of a program ends in.
constexpr std::string_view executableSuffix =
#ifdef _WIN32
    ".exe";
#else
    "";
#endif
constexpr bool isPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}
// `base` joined with `name` by the platform's separator, with runs of
// separators in `base` collapsed (a leading pair on Windows names a network
// share and stays).
std::string joinPath(std::string_view base, std::string_view name);

std::uint32_t currentProcessId();

struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime localTimeNow();

// Process-wide settings made once before anything else (on POSIX: a write to
// a closed pipe becomes an error instead of a signal, and a closed standard
// descriptor the null device).
void prepareProcess();
[[noreturn]] void exitProcess(int status);

}  // namespace docbridge::platform
