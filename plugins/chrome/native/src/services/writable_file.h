// Where the host may write its files: the current directory if it can,
// otherwise a "Zelvora" folder under APPDATA (or the user's home folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "logger.h"
#include "platform.h"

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
};

// `filename` is a bare file name. A file it creates is its owner's alone
// (OpenFlags::ownerOnly), whatever `flag` says.
Result<PlacedFile> placeWritableFile(Logger& logger, const std::string& filename, platform::OpenFlags flag,
                                     const FolderOperations& folders = {});
// The same, for a caller that needs only the file.
Result<platform::File> openWritableFile(Logger& logger, const std::string& filename, platform::OpenFlags flag,
                                        const FolderOperations& folders = {});

// Opens the log file for appending, rotating it when it has grown too large
// (log_rotation.h), and makes the logger write to it as well; without it the
// host logs to standard error only.
void attachLogFile(Logger& logger);

}  // namespace docbridge
