// Where the host may write its files: the current directory if it can,
// otherwise a "Zelvora" folder under APPDATA (or the user's home folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "logger.h"
#include "file.h"
#include "file_system.h"
#include "open_file.h"

namespace docbridge {

inline constexpr std::string_view logFileName = "zelvora-docbridge.log";
// The folder under the user's home that takes files the current directory
// cannot.
inline constexpr std::string_view zelvoraFolderName = "Zelvora";

// The user's home for files: APPDATA, or USERPROFILE when APPDATA is unset or
// empty; no folder when neither is set.
struct UserHome {
  std::optional<std::string> folder;
  bool fromAppData = false;
};
UserHome userHome();

// How placement looks at and makes the Zelvora folder: the system's calls,
// or a test's, which can make the folder appear between the two.
struct FolderOperations {
  Result<platform::PathState> (*probe)(const std::string& path) = platform::probePath;
  Status (*make)(const std::string& path) = platform::makeDirectory;
};

struct PlacedFile {
  platform::File file;
  std::string path;  // where it was opened: `filename`, or it joined to a folder
  // Why the file could not be made its owner's alone, if so; it is used
  // all the same, and the caller logs this once its log can take the line.
  Status narrowed;
};

// `filename` is a bare file name. A file it creates is its owner's alone
// (OpenFlags::ownerOnly), whatever `flag` says, and so is one it finds
// that an older version left readable to others (platform::narrowToOwner).
Result<PlacedFile> placeWritableFile(Logger& logger, const std::string& filename, platform::OpenFlags flag,
                                     const FolderOperations& folders = {});
// The same, for a caller that needs only the file; a file left readable to
// others is logged.
Result<platform::File> openWritableFile(Logger& logger, const std::string& filename, platform::OpenFlags flag,
                                        const FolderOperations& folders = {});

// Opens the log file for appending, rotating it when it has grown too large
// (log_rotation.h), and makes the logger write to it as well; without it the
// host logs to standard error only. A log left readable to others is said
// in the log itself.
void attachLogFile(Logger& logger);

}  // namespace docbridge
