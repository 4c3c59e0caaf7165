#include "log_rotation.h"

namespace docbridge {

Result<platform::File> rotateLargeLog(platform::File log, const std::string& path, platform::OpenFlags flags,
                                      const RotationOperations& operations) {
  const auto tooLarge = [&](const platform::File& file) {
    auto size = operations.size(file.handle());
    return size && *size > logRotationLimit;
  };
  if (!tooLarge(log)) return log;

  // Hosts starting together all find the file too large; the lock lets one
  // rotate, and the others then find the fresh file at the path.
  auto lock = operations.lock(path, rotationLockWait);
  if (!lock) return log;
  auto current = platform::openFile(path, flags);
  if (!current) return log;
  if (!tooLarge(*current)) return current;

  // Windows renames no file that is open, here either: both handles go.
  log.close();
  current->close();
  (void)operations.rename(path, path + std::string(rotatedLogSuffix));
  return platform::openFile(path, flags);
}

}  // namespace docbridge
