#include "platform.h"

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
