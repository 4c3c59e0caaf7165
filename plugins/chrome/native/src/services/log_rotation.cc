#include "log_rotation.h"

#include "this_process.h"

namespace docbridge {
namespace {

// Moves the log at `path` to `rotated`. Windows renames a file that others
// hold open when they all share it for deleting, as every host does, but
// never over a file that is still open elsewhere (a long-running host
// writing to the last rotated log): that one is renamed aside and deleted,
// which takes effect when its holder lets go.
void moveToRotated(const std::string& path, const std::string& rotated, const RotationOperations& operations) {
  if (operations.rename(path, rotated)) return;
  const std::string aside = rotated + ".old-" + std::to_string(platform::currentProcessId()) + "-" +
                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  if (!operations.rename(rotated, aside)) return;
  (void)operations.remove(aside);
  (void)operations.rename(path, rotated);
}

}  // namespace

platform::File rotateLargeLog(platform::File log, const std::string& path, platform::OpenFlags flags,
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
  if (!tooLarge(*current)) return std::move(*current);

  moveToRotated(path, path + std::string(rotatedLogSuffix), operations);
  auto fresh = platform::openFile(path, flags);
  if (!fresh) return std::move(*current);
  return std::move(*fresh);
}

Status LogFileSink::writeAll(std::span<const char> src) {
  Status written = platform::writeAll(file_.handle(), src);
  sinceCheck_ += src.size();
  if (sinceCheck_ >= logRecheckInterval) {
    sinceCheck_ = 0;
    recheck();
  }
  return written;
}

void LogFileSink::recheck() {
  auto here = operations_.isAt(file_.handle(), path_);
  if (!here) return;
  if (!*here) {
    auto current = platform::openFile(path_, flags_);
    if (!current) return;  // on with the renamed file rather than none
    file_ = std::move(*current);
  }
  file_ = rotateLargeLog(std::move(file_), path_, flags_, operations_);
}

}  // namespace docbridge
