#include "writable_file.h"

#include "log_rotation.h"
#include "log_text.h"
#include "paths.h"
#include "this_process.h"

namespace docbridge {

using platform::joinPath;
using platform::OpenFlags;
using platform::PathState;

namespace {

// Opened at `path`, and made its owner's alone where that is needed.
PlacedFile placedFile(platform::File file, std::string path) {
  Status narrowed = platform::narrowToOwner(file.handle());
  return PlacedFile{std::move(file), std::move(path), std::move(narrowed)};
}

void logNotNarrowed(Logger& logger, const PlacedFile& file) {
  if (file.narrowed) return;
  logger.log("Failed to make " + loggedValue(file.path) + " readable by its owner alone, others may read it: " +
             loggedValue(file.narrowed.error().text()));
}

}  // namespace

UserHome userHome() {
  auto nonEmpty = [](const char* name) {
    auto value = platform::environmentVariable(name);
    return value && !value->empty() ? value : std::nullopt;
  };
  if (auto appData = nonEmpty("APPDATA")) return {std::move(appData), true};
  return {nonEmpty("USERPROFILE"), false};
}

Result<PlacedFile> placeWritableFile(Logger& logger, const std::string& filename, OpenFlags flag,
                                     const FolderOperations& folders) {
  // The host's files quote the links a user opened: a file it makes is for
  // that user alone.
  flag = flag | OpenFlags::ownerOnly;
  if (auto file = platform::openFile(filename, flag)) return placedFile(std::move(*file), filename);

  const UserHome home = userHome();
  if (!home.fromAppData) logger.log("APPDATA is not defined, trying to write log file to home folder");
  if (!home.folder) return fail("failed to get user home path: %userprofile% is not defined");

  std::string base = *home.folder;
  const std::string newHome = joinPath(*home.folder, zelvoraFolderName);
  // Several hosts may find the folder missing at once on first use; one
  // that another made in the meantime counts as made (makeDirectory).
  if (auto state = folders.probe(newHome)) {
    if (*state == PathState::exists) {
      base = newHome;
    } else if (auto made = folders.make(newHome)) {
      base = newHome;
    } else {
      // One fixed text: it says %APPDATA% also when `home` came from
      // USERPROFILE.
      logger.log("Failed to create sub-folder in %APPDATA%, attempting to write to file instead: " +
                 loggedValue(made.error().text()) + "\n\n");
    }
  }

  std::string path = joinPath(base, filename);
  auto file = platform::openFile(path, flag);
  // Only the open's text is taken over, not the error as a cause.
  if (!file) return fail("failed to open logging file: " + file.error().text());
  return placedFile(std::move(*file), std::move(path));
}

Result<platform::File> openWritableFile(Logger& logger, const std::string& filename, OpenFlags flag,
                                        const FolderOperations& folders) {
  PlacedFile file = TRY(placeWritableFile(logger, filename, flag, folders));
  logNotNarrowed(logger, file);
  return std::move(file.file);
}

void attachLogFile(Logger& logger) {
  constexpr OpenFlags flags = OpenFlags::readWrite | OpenFlags::create | OpenFlags::append | OpenFlags::ownerOnly;
  auto placed = placeWritableFile(logger, std::string(logFileName), flags);
  if (!placed) {
    logger.log("Failed to open log file: " + loggedValue(placed.error().text()) +
               "\nLogging will only be done to stderr\n");
    return;
  }
  platform::File file = rotateLargeLog(std::move(placed->file), placed->path, flags);
  logger.attachFile(std::make_unique<LogFileSink>(std::move(file), placed->path, flags));
  // Now the log file has the line too.
  logNotNarrowed(logger, *placed);
}

}  // namespace docbridge
