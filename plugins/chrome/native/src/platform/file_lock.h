// A lock shared by the processes that work on one file path.
#pragma once

#include <chrono>
#include <string>

#include "errors.h"
#include "native_handle.h"

namespace docbridge::platform {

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

}  // namespace docbridge::platform
