#include "file_system.h"
#include "open_file.h"
#include "paths.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/scratch_dir.h"
#include "utf8_path.h"

namespace docbridge::platform {
namespace {

namespace fs = std::filesystem;

TEST(MakeDirectoryTest, AFolderAlreadyThereCountsAsMadeAndAFileDoesNot) {
  const fs::path dir = test_support::makeScratchDir();
  EXPECT_TRUE(makeDirectory(utf8FromPath(dir / "new")));
  EXPECT_TRUE(makeDirectory(utf8FromPath(dir / "new")));
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(makeDirectory(utf8FromPath(dir / "file")));
  EXPECT_FALSE(makeDirectory(utf8FromPath(dir / "missing" / "child")));
  fs::remove_all(dir);
}

TEST(MakeDirectoryTest, MakesEveryMissingFolderAboveButNotThroughAFile) {
  const fs::path dir = test_support::makeScratchDir();
  EXPECT_TRUE(makeDirectories(utf8FromPath(dir / u8"a J\u00fcrgen" / "b" / "c")));
  EXPECT_TRUE(fs::is_directory(dir / u8"a J\u00fcrgen" / "b" / "c"));
  EXPECT_TRUE(makeDirectories(utf8FromPath(dir / u8"a J\u00fcrgen" / "b")));
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(makeDirectories(utf8FromPath(dir / "file" / "child")));
  fs::remove_all(dir);
}

TEST(WriteFileReplacingTest, ReplacesWholeFileAndLeavesNoTemporary) {
  const fs::path dir = test_support::makeScratchDir();
  const std::string path = utf8FromPath(dir / "m.json");
  EXPECT_EQ(readFile(path).value(), std::nullopt);
  ASSERT_TRUE(writeFileReplacing(path, "a longer first text"));
  ASSERT_TRUE(writeFileReplacing(path, "short"));
  EXPECT_EQ(readFile(path).value(), "short");
  // Something that is there but cannot be read is a failure, not "absent".
  EXPECT_FALSE(readFile(utf8FromPath(dir)).has_value());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_FALSE(writeFileReplacing(utf8FromPath(dir / "missing" / "m.json"), "x"));
  EXPECT_EQ(removeFile(path), true);
  EXPECT_EQ(removeFile(path), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
  fs::remove_all(dir);
}

// A privileged program's log: made anew, never written through what was at
// its name. Links cannot be made under Wine (CreateSymbolicLinkW does
// nothing there), so what the system says of the new file is injected: a
// reparse point, a folder or a file with a second name is refused and
// removed again, the name left as it was.
TEST(CreatePlainFileTest, RefusesWhatIsNotAPlainFileWithOneName) {
  const fs::path dir = test_support::makeScratchDir();
  struct Case {
    const char* name;
    OpenFileFactsQuery facts;
  };
  const std::vector<Case> refused = {
      {"a reparse point", [](NativeHandle) -> Result<OpenFileFacts> { return OpenFileFacts{false, true, 1}; }},
      {"a folder", [](NativeHandle) -> Result<OpenFileFacts> { return OpenFileFacts{true, false, 1}; }},
      {"a second name of a file", [](NativeHandle) -> Result<OpenFileFacts> { return OpenFileFacts{false, false, 2}; }},
      {"facts that cannot be read", [](NativeHandle) -> Result<OpenFileFacts> { return fail("no facts"); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string path = utf8FromPath(dir / "log.txt");
    EXPECT_FALSE(createPlainFile(path, c.facts).has_value());
    EXPECT_FALSE(writeNewFileReplacing(path, "text", c.facts));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
  }
  fs::remove_all(dir);
}

TEST(CreatePlainFileTest, NeverOpensWhatIsThere) {
  const fs::path dir = test_support::makeScratchDir();
  std::ofstream(dir / "planted") << "planted";
  fs::create_directory(dir / "folder");
  EXPECT_FALSE(createPlainFile(utf8FromPath(dir / "planted")).has_value());
  EXPECT_FALSE(createPlainFile(utf8FromPath(dir / "folder")).has_value());
  EXPECT_EQ(readFile(utf8FromPath(dir / "planted")).value(), "planted");
  auto made = createPlainFile(utf8FromPath(dir / "new"));
  ASSERT_TRUE(made.has_value()) << made.error().text();
  auto facts = openFileFacts(made->handle());
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->directory || facts->reparsePoint);
  EXPECT_EQ(facts->links, 1U);
  made->close();
#ifndef _WIN32
  EXPECT_EQ(fs::status(dir / "new").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "elsewhere", dir / "link");
  EXPECT_FALSE(createPlainFile(utf8FromPath(dir / "link")).has_value());
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
#endif
  fs::remove_all(dir);
}

// A file planted at the name, with a second name elsewhere: replaced as a
// name, its bytes untouched.
TEST(WriteNewFileReplacingTest, ReplacesTheNameNotThePlantedFile) {
  const fs::path dir = test_support::makeScratchDir();
  std::ofstream(dir / "outside.txt") << "keep me";
  std::error_code ec;
  fs::create_hard_link(dir / "outside.txt", dir / "app.log", ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(writeNewFileReplacing(utf8FromPath(dir / "app.log"), "the log"));
  EXPECT_EQ(readFile(utf8FromPath(dir / "app.log")).value(), "the log");
  EXPECT_EQ(readFile(utf8FromPath(dir / "outside.txt")).value(), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  EXPECT_FALSE(writeNewFileReplacing(utf8FromPath(dir / "missing" / "app.log"), "x"));
  fs::remove_all(dir);
}

// A FIFO would keep the read waiting for a writer, a device for ever.
TEST(ReadFileTest, ReadsOnlyRegularFilesAndNeverWaits) {
  const fs::path dir = test_support::makeScratchDir();
  std::ofstream(dir / "plain") << "text";
  EXPECT_EQ(readFile(utf8FromPath(dir / "plain")).value(), "text");
  std::vector<std::string> others = {utf8FromPath(dir)};
#ifdef _WIN32
  others.push_back("NUL");
  others.push_back("\\\\.\\NUL");
#else
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  others.push_back(utf8FromPath(dir / "fifo"));
  others.push_back("/dev/zero");
  others.push_back("/dev/null");
#endif
  for (const std::string& path : others) {
    SCOPED_TRACE(path);
    // There, but not a file to read: a failure, never "absent".
    EXPECT_FALSE(readFile(path).has_value());
    auto opened = openFile(path, OpenFlags::regularOnly);
    ASSERT_FALSE(opened.has_value());
  }
  fs::remove_all(dir);
}

TEST(JoinPathTest, Table) {
  const std::string s(1, pathSeparator);
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"base", "name", "base" + s + "name"},
      {"base/", "name", "base" + s + "name"},
      {"/a//b///", "Zelvora", s + "a" + s + "b" + s + "Zelvora"},
      {"/", "x", s + "x"},
  };
  for (const auto& [base, name, joined] : cases) EXPECT_EQ(joinPath(base, name), joined) << base;
  if (leadingSeparatorPairNamesShare) {
    EXPECT_EQ(joinPath("\\\\server\\share\\\\dir\\", "x"), "\\\\server\\share\\dir\\x");
    EXPECT_EQ(joinPath("C:\\Users\\J\xC3\xBCrgen\\AppData\\Roaming", "Zelvora"),
              "C:\\Users\\J\xC3\xBCrgen\\AppData\\Roaming\\Zelvora");
  }
}

}  // namespace
}  // namespace docbridge::platform
