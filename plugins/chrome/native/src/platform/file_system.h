// Files and folders by their paths: looked at, made, renamed, removed, and
// read or written whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "open_file.h"

namespace docbridge::platform {

enum class PathState { exists, notFound };
// `notFound` only when the system says the file, the path or the network path
// does not exist; any other failure to look is an error.
Result<PathState> probePath(const std::string& path);
// A folder that is there by the time it is made (made by another process in
// the meantime) counts as made; anything else in its place does not.
Status makeDirectory(const std::string& path);
// Renames `from` to `to`, replacing `to` in one step.
Status replaceFile(const std::string& from, const std::string& to);
// Writes `text` to a temporary file beside `path` and renames it over `path`
// (replaceFile), so a reader finds the old file or the new one, never half.
Status writeFileReplacing(const std::string& path, std::string_view text);
// The whole regular file; nothing when the system says it does not exist
// (probePath); an error when it is there but cannot be opened or read, or is
// something else (a FIFO or a device is never waited on).
Result<std::optional<std::string>> readFile(const std::string& path);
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

}  // namespace docbridge::platform
