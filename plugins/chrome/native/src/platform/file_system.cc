/*
 * Provides file helpers built on the platform's open, probe, rename and remove calls. readFile
 * tells a missing file (nullopt) from one that could not be read. Both replacing writers write a
 * temporary file beside the target and rename it over the target. The temporary name carries the
 * process id, so two processes never share it. makeDirectories creates each missing ancestor,
 * outermost first.
 */
#include "file_system.h"

#include <utility>
#include <vector>

#include "this_process.h"
#include "utf8_path.h"

namespace docbridge::platform {

Result<std::optional<std::string>> readFile(const std::string& path) {
  auto file = openFile(path, OpenFlags::regularOnly);
  if (!file) {
    // The file counts as missing only when the open failed and a probe then finds the path absent.
    // Any other case, including a failed probe, returns the open's error.
    if (auto state = probePath(path); state && *state == PathState::notFound) return std::nullopt;
    return fail(file.error());
  }
  std::string text;
  if (Status read = readToEnd(file->handle(), text); !read) return fail(Error::wrap("read " + path + ": ", read.error()));
  return std::optional<std::string>(std::move(text));
}

namespace {

// Writes `text` into the new file `file` at `temporary` and renames it over
// `path`; the temporary file is removed when anything fails.
Status writeAndRenameOver(File file, const std::string& temporary, const std::string& path, std::string_view text) {
  Status done = writeAll(file.handle(), text);
  if (!done) done = fail(Error::wrap(temporary + ": ", done.error()));
  file.close();  // Windows renames no file that is open
  if (done) done = replaceFile(temporary, path);
  // Removal is best effort, and its own failure is ignored, so the first error is the one
  // returned.
  if (!done) (void)removeFile(temporary);
  return done;
}

}  // namespace

Status writeFileReplacing(const std::string& path, std::string_view text) {
  // For example, "out.json" in process 1234 is written as "out.json.tmp-1234" first.
  const std::string temporary = path + ".tmp-" + std::to_string(currentProcessId());
  auto file = openFile(temporary, OpenFlags::readWrite | OpenFlags::create | OpenFlags::truncate);
  if (!file) return fail(file.error());
  return writeAndRenameOver(std::move(*file), temporary, path, text);
}

// Like writeFileReplacing, but the ".new-" temporary file is made by createPlainFile with `facts`.
Status writeNewFileReplacing(const std::string& path, std::string_view text, OpenFileFactsQuery facts) {
  const std::string temporary = path + ".new-" + std::to_string(currentProcessId());
  auto file = createPlainFile(temporary, facts);
  if (!file) return fail(file.error());
  return writeAndRenameOver(std::move(*file), temporary, path, text);
}

Status makeDirectories(const std::string& path) {
  std::vector<std::string> missing;
  // Walks up from the path to the first folder that exists, noting each missing one. For "a/b/c"
  // where only "a" exists, missing holds "a/b/c" then "a/b".
  for (auto folder = pathFromUtf8(path); !folder.empty(); folder = folder.parent_path()) {
    auto state = probePath(utf8FromPath(folder));
    if (!state) return fail(state.error());
    if (*state == PathState::exists) break;
    missing.push_back(utf8FromPath(folder));
    // A root is its own parent, so the walk stops there even when the root itself is reported
    // missing.
    if (folder == folder.parent_path()) break;
  }
  // Folders are made in reverse order, parents first. The first failure stops the loop, and
  // folders already made stay.
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (auto made = makeDirectory(*folder); !made) return made;
  }
  return {};
}

}  // namespace docbridge::platform
