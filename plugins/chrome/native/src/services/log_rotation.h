// The log file is kept to a bounded size: when a host finds it at start-up
// larger than logRotationLimit, the file becomes "<name>.1" (replacing an
// older one) and a fresh file is begun. A host that stays open checks again
// every logRecheckInterval bytes it writes, and moves to the file at the
// path when another host has rotated its own away.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "byte_stream.h"
#include "errors.h"
#include "file.h"
#include "file_lock.h"
#include "file_system.h"
#include "open_file.h"

namespace docbridge {

inline constexpr std::uint64_t logRotationLimit = 4 * 1024 * 1024;
inline constexpr std::string_view rotatedLogSuffix = ".1";
// How much a host writes between two looks at its log: a file query and a
// path query, so a long-running host overshoots the limit by at most this
// much and pays nothing per line.
inline constexpr std::uint64_t logRecheckInterval = 64 * 1024;
// The lock is held for a few renames and opens; a holder that takes longer
// is stuck, and the log is then appended to without rotation.
inline constexpr std::chrono::milliseconds rotationLockWait{2000};

// The system calls rotation makes, or a test's, which can act between them.
struct RotationOperations {
  Result<std::uint64_t> (*size)(platform::NativeHandle) = platform::fileSize;
  Result<platform::FilePathLock> (*lock)(const std::string& path, std::chrono::milliseconds wait) =
      platform::lockFilePath;
  Status (*rename)(const std::string& from, const std::string& to) = platform::replaceFile;
  Result<bool> (*remove)(const std::string& path) = platform::removeFile;
  Result<bool> (*isAt)(platform::NativeHandle, const std::string& path) = platform::isFileAtPath;
};

// `log` is open at `path` with `flags`; returns the file to log to: `log`
// itself when it is small (one size query and nothing more), else the file
// then at `path`, rotated first when it is still too large under the lock.
// On Windows a "<name>.1" that a long-running host still holds cannot be
// replaced, so it is renamed aside and deleted first (gone once that host
// lets go of it). A rotation that cannot be made (the lock not had in time,
// a file held by a program that does not share it for deleting) leaves the
// log to be appended to; a fresh file that cannot be opened leaves the one
// renamed, so there is always a file to log to.
platform::File rotateLargeLog(platform::File log, const std::string& path, platform::OpenFlags flags,
                              const RotationOperations& operations = {});

// The log file of a host for its whole life, opened and rotated at start-up
// by rotateLargeLog. Every logRecheckInterval bytes it looks again: when its
// file is no longer the one at `path` (another host rotated it away) it
// takes the one there, and when that has grown past the limit it rotates it.
class LogFileSink final : public ByteSink {
 public:
  LogFileSink(platform::File file, std::string path, platform::OpenFlags flags, RotationOperations operations = {})
      : file_(std::move(file)), path_(std::move(path)), flags_(flags), operations_(operations) {}
  Status writeAll(std::span<const char> src) override;

 private:
  void recheck();

  platform::File file_;
  std::string path_;
  platform::OpenFlags flags_;
  RotationOperations operations_;
  std::uint64_t sinceCheck_ = 0;
};

}  // namespace docbridge
