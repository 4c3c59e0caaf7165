// The log file is kept to a bounded size: when a host finds it at start-up
// larger than logRotationLimit, the file becomes "<name>.1" (replacing an
// older one) and a fresh file is begun.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors.h"
#include "platform.h"

namespace docbridge {

inline constexpr std::uint64_t logRotationLimit = 4 * 1024 * 1024;
inline constexpr std::string_view rotatedLogSuffix = ".1";
// The lock is held for a rename and two opens; a holder that takes longer
// is stuck, and the log is then appended to without rotation.
inline constexpr std::chrono::milliseconds rotationLockWait{2000};

// The system calls rotation makes, or a test's, which can act between them.
struct RotationOperations {
  Result<std::uint64_t> (*size)(platform::NativeHandle) = platform::fileSize;
  Result<platform::FilePathLock> (*lock)(const std::string& path, std::chrono::milliseconds wait) =
      platform::lockFilePath;
  Status (*rename)(const std::string& from, const std::string& to) = platform::replaceFile;
};

// `log` is open at `path` with `flags`; returns the file to log to: `log`
// itself when it is small (one size query and nothing more), else the file
// then at `path`, rotated first when it is still too large under the lock.
// A rotation that cannot be made (the lock not had in time, a rename that
// fails because another host holds the file open on Windows) leaves the log
// to be appended to; only a failure to open the file again is an error.
Result<platform::File> rotateLargeLog(platform::File log, const std::string& path, platform::OpenFlags flags,
                                      const RotationOperations& operations = {});

}  // namespace docbridge
