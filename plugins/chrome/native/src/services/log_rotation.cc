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

  // Windows renames no file that is open (hosts share it for reading and
  // writing only), ours included, so both handles go first. A rename that
  // another host's handle refuses leaves the file to be appended to.
  log.close();
  current->close();
  (void)operations.rename(path, path + std::string(rotatedLogSuffix));
  auto fresh = platform::openFile(path, flags);
  // The same error as placeWritableFile's: the open's text, not its error.
  if (!fresh) return fail("failed to open logging file: " + fresh.error().text());
  return fresh;
}

}  // namespace docbridge
