#include "writable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "log_rotation.h"
#include "support/fake_streams.h"
#include "support/fixed_clock.h"
#include "support/scratch_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace docbridge {
namespace {

namespace fs = std::filesystem;
using platform::OpenFlags;
using test_support::StringSink;

using test_support::fixedTime;
using test_support::fixedStamp;

constexpr OpenFlags logFlags = OpenFlags::readWrite | OpenFlags::create | OpenFlags::append;

void writeThrough(platform::File& file, const std::string& text) {
  ASSERT_TRUE(platform::writeAll(file.handle(), text));
}

class WritableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = test_support::makeScratchDir();
    cwd_ = scratch_ / "cwd";
    appData_ = scratch_ / u8"AppData J\u00fcrgen \u00c5sa";
    home_ = scratch_ / "home";
    fs::create_directories(cwd_);
    fs::create_directories(appData_);
    fs::create_directories(home_);
    fs::current_path(cwd_);
    test_support::setEnv("APPDATA", utf8FromPath(appData_));
    test_support::setEnv("USERPROFILE", utf8FromPath(home_));
  }
  void TearDown() override {
    logger_.attachFile(nullptr);  // Windows does not delete a file that is still open
    state_.reset();
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  // The current directory cannot take the file: a folder stands in its place.
  void blockCurrentDirectory(const std::string& name) { fs::create_directories(cwd_ / name); }

  Result<platform::File> open(const std::string& name = "zelvora-docbridge.log", const FolderOperations& folders = {}) {
    return openWritableFile(logger_, name, logFlags, folders);
  }

  std::unique_ptr<test_support::ScopedProcessState> state_ =
      std::make_unique<test_support::ScopedProcessState>(std::initializer_list<const char*>{"APPDATA", "USERPROFILE"});
  fs::path scratch_, cwd_, appData_, home_;
  StringSink err_;
  Logger logger_{err_, "[1]", fixedTime};
};

TEST_F(WritableFileTest, CurrentDirectoryFirst) {
  auto file = open();
  ASSERT_TRUE(file.has_value()) << file.error().text();
  writeThrough(*file, "x");
  EXPECT_EQ(test_support::readAll(cwd_ / "zelvora-docbridge.log"), "x");
  EXPECT_FALSE(fs::exists(appData_ / "Zelvora"));
  EXPECT_EQ(err_.data, "");
}

TEST_F(WritableFileTest, ZelvoraFolderUnderAppDataIsMadeAndUsed) {
  blockCurrentDirectory("zelvora-docbridge.log");
  auto file = open();
  ASSERT_TRUE(file.has_value()) << file.error().text();
  writeThrough(*file, "x");
  EXPECT_TRUE(fs::is_directory(appData_ / "Zelvora"));
  EXPECT_EQ(test_support::readAll(appData_ / "Zelvora" / "zelvora-docbridge.log"), "x");
  EXPECT_EQ(err_.data, "");
}

// Another host makes the folder after this one looked and before it makes
// it: the folder is there, so it is used.
TEST_F(WritableFileTest, ZelvoraFolderMadeByAnotherHostMeanwhileIsUsed) {
  blockCurrentDirectory("zelvora-docbridge.log");
  FolderOperations racing;
  racing.probe = [](const std::string& path) -> Result<platform::PathState> {
    auto state = platform::probePath(path);
    fs::create_directory(pathFromUtf8(path));
    return state;
  };
  auto file = open("zelvora-docbridge.log", racing);
  ASSERT_TRUE(file.has_value()) << file.error().text();
  writeThrough(*file, "x");
  EXPECT_EQ(test_support::readAll(appData_ / "Zelvora" / "zelvora-docbridge.log"), "x");
  EXPECT_EQ(err_.data, "");
}

// A Zelvora folder that cannot be looked at, or not made, is not used: the
// file goes into APPDATA itself. Only a failed make is logged.
TEST_F(WritableFileTest, FolderProbeOrMakeThatFailsFallsBackToAppData) {
  blockCurrentDirectory("zelvora-docbridge.log");
  struct Case {
    const char* name;
    FolderOperations folders;
    std::string logged;
  };
  FolderOperations probeFails;
  probeFails.probe = [](const std::string&) -> Result<platform::PathState> { return fail("stat: access denied"); };
  probeFails.make = [](const std::string&) -> Status { return fail("make must not be asked"); };
  FolderOperations makeFails;
  makeFails.make = [](const std::string&) -> Status { return fail("mkdir: access denied"); };
  const Case cases[] = {
      {"probe fails", probeFails, ""},
      {"make fails", makeFails,
       fixedStamp + "Failed to create sub-folder in %APPDATA%, attempting to write to file instead: "
                    "mkdir: access denied\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err_.data.clear();
    {
      auto file = open("zelvora-docbridge.log", c.folders);
      ASSERT_TRUE(file.has_value()) << file.error().text();
      writeThrough(*file, "x");
    }
    EXPECT_EQ(test_support::readAll(appData_ / "zelvora-docbridge.log"), "x");
    EXPECT_FALSE(fs::exists(appData_ / "Zelvora"));
    EXPECT_EQ(err_.data, c.logged);
    fs::remove(appData_ / "zelvora-docbridge.log");
  }
}

TEST_F(WritableFileTest, ExistingZelvoraFolderIsUsed) {
  blockCurrentDirectory("cmd.log");
  fs::create_directories(appData_ / "Zelvora");
  auto file = open("cmd.log");
  ASSERT_TRUE(file.has_value()) << file.error().text();
  EXPECT_TRUE(fs::exists(appData_ / "Zelvora" / "cmd.log"));
}

TEST_F(WritableFileTest, HomeFolderWhenAppDataIsUnsetOrEmpty) {
  blockCurrentDirectory("zelvora-docbridge.log");
  for (auto appData : {std::optional<std::string>(), std::optional<std::string>("")}) {
    test_support::setEnv("APPDATA", appData);
    err_.data.clear();
    auto file = open();
    ASSERT_TRUE(file.has_value()) << file.error().text();
    EXPECT_TRUE(fs::exists(home_ / "Zelvora" / "zelvora-docbridge.log"));
    EXPECT_EQ(err_.data, fixedStamp + "APPDATA is not defined, trying to write log file to home folder\n");
  }
}

TEST_F(WritableFileTest, NeitherAppDataNorHome) {
  blockCurrentDirectory("zelvora-docbridge.log");
  test_support::setEnv("APPDATA", std::nullopt);
  test_support::setEnv("USERPROFILE", std::string());
  auto file = open();
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().text(), "failed to get user home path: %userprofile% is not defined");
}

TEST_F(WritableFileTest, PlainFileNamedZelvoraCountsAsExisting) {
  blockCurrentDirectory("zelvora-docbridge.log");
  std::ofstream(appData_ / "Zelvora") << "not a folder";
  auto file = open();
  ASSERT_FALSE(file.has_value());
  EXPECT_TRUE(file.error().text().starts_with("failed to open logging file: ")) << file.error().text();
  // The open's error gives its text only.
  EXPECT_EQ(file.error().cause(), nullptr);
  EXPECT_FALSE(fs::exists(appData_ / "zelvora-docbridge.log"));
}

TEST_F(WritableFileTest, AppendsNeverTruncate) {
  for (const char* text : {"one\n", "two\n"}) {
    auto file = open();
    ASSERT_TRUE(file.has_value()) << file.error().text();
    writeThrough(*file, text);
  }
  EXPECT_EQ(test_support::readAll(cwd_ / "zelvora-docbridge.log"), "one\ntwo\n");
}

#ifndef _WIN32
TEST_F(WritableFileTest, ZelvoraFolderThatCannotBeMadeFallsBackToAppData) {
  blockCurrentDirectory("zelvora-docbridge.log");
  // A dangling link: looking finds nothing, yet nothing can be made there.
  fs::create_symlink(scratch_ / "nowhere" / "x", appData_ / "Zelvora");
  auto file = open();
  ASSERT_TRUE(file.has_value()) << file.error().text();
  EXPECT_TRUE(fs::exists(appData_ / "zelvora-docbridge.log"));
  EXPECT_TRUE(err_.data.starts_with(
      fixedStamp + "Failed to create sub-folder in %APPDATA%, attempting to write to file instead: "))
      << err_.data;
  // The error's text, then an empty line.
  EXPECT_EQ(err_.data.find('\n'), err_.data.size() - 2) << err_.data;
  EXPECT_TRUE(err_.data.ends_with("\n\n")) << err_.data;
}

// The log and the command log quote the links a user opened: other users of
// the machine read neither, wherever they are placed.
TEST_F(WritableFileTest, CreatedFilesAreOrdinaryAndTheOwnersAlone) {
  struct Case {
    const char* name;
    OpenFlags flags;
    bool blocked;  // the current directory cannot take it
  };
  const OpenFlags commandLogFlags = OpenFlags::readWrite | OpenFlags::create;
  for (const Case& c : {Case{"zelvora-docbridge.log", logFlags, false}, Case{"cmd.log", commandLogFlags, false},
                        Case{"zelvora-docbridge.log", logFlags, true}, Case{"cmd.log", commandLogFlags, true}}) {
    SCOPED_TRACE(std::string(c.name) + (c.blocked ? " under APPDATA" : ""));
    if (c.blocked) {
      fs::remove(cwd_ / c.name);
      blockCurrentDirectory(c.name);
    }
    auto placed = placeWritableFile(logger_, c.name, c.flags);
    ASSERT_TRUE(placed.has_value()) << placed.error().text();
    const fs::path where = c.blocked ? appData_ / "Zelvora" / c.name : cwd_ / c.name;
    EXPECT_EQ(fs::status(where).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  // The log that attachLogFile begins after a rotation, too.
  const fs::path rotated = appData_ / "Zelvora" / "zelvora-docbridge.log";
  fs::resize_file(rotated, logRotationLimit + 1);
  attachLogFile(logger_);
  logger_.log("fresh");
  ASSERT_TRUE(fs::exists(appData_ / "Zelvora" / "zelvora-docbridge.log.1"));
  EXPECT_EQ(fs::status(rotated).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The host opens whatever log or command log is there, also one an older
// version left readable to others: that one is narrowed to its owner first.
// Nothing is widened, and what is not a regular file is left alone.
TEST_F(WritableFileTest, ExistingFilesAreNarrowedToTheirOwner) {
  struct Case {
    const char* name;
    unsigned before;
    unsigned after;
    bool fifo = false;
  };
  const Case cases[] = {
      {"readable by all", 0644, 0600},
      {"writable by all", 0666, 0600},
      {"readable by its group", 0640, 0600},
      {"readable by others alone", 0604, 0600},
      {"already its owner's alone", 0600, 0600},
      {"read-only for its owner", 0400, 0400},
      {"set-user-id and executable", 04755, 0700},
      {"a FIFO", 0644, 0644, true},
  };
  for (const Case& c : cases) {
    for (const std::string name : {"zelvora-docbridge.log", "cmd.log"}) {
      SCOPED_TRACE(name + ", " + c.name);
      const fs::path path = cwd_ / name;
      if (c.fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        std::ofstream(path) << "older\n";
      }
      fs::permissions(path, static_cast<fs::perms>(c.before));
      err_.data.clear();
      if (name == logFileName) {
        attachLogFile(logger_);
        logger_.attachFile(nullptr);
      } else {
        auto file = open(name);
        ASSERT_TRUE(file.has_value()) << file.error().text();
      }
      EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(c.after));
      EXPECT_EQ(err_.data, "");
      fs::remove(path);
    }
  }
}

// A host run as root may find a file of another user: that one is not its
// to change. It is used as it is, and the log says so once, the log file
// itself too.
TEST_F(WritableFileTest, AnotherUsersFileIsUsedAndSaidOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  constexpr uid_t nobody = 65534;
  for (const std::string name : {"zelvora-docbridge.log", "cmd.log"}) {
    SCOPED_TRACE(name);
    const fs::path path = cwd_ / name;
    std::ofstream(path) << "older\n";
    fs::permissions(path, static_cast<fs::perms>(0644));
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    err_.data.clear();
    const std::string told = fixedStamp + "Failed to make " + name +
                             " readable by its owner alone, others may read it: owned by another user (uid 65534)\n";
    if (name == logFileName) {
      attachLogFile(logger_);
      logger_.log("on");
      logger_.attachFile(nullptr);
      EXPECT_EQ(test_support::readAll(path), "older\n" + told + fixedStamp + "on\n");
      EXPECT_EQ(err_.data, told + fixedStamp + "on\n");
    } else {
      auto file = open(name);
      ASSERT_TRUE(file.has_value()) << file.error().text();
      EXPECT_EQ(err_.data, told);
    }
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0644));
  }
}
#endif

TEST_F(WritableFileTest, AttachedLogFileGetsEveryLine) {
  attachLogFile(logger_);
  logger_.log("Received test message");
  EXPECT_EQ(test_support::readAll(cwd_ / "zelvora-docbridge.log"), fixedStamp + "Received test message\n");
}

TEST_F(WritableFileTest, LogFileThatCannotBeOpenedLeavesStandardErrorOnly) {
  blockCurrentDirectory("zelvora-docbridge.log");
  std::ofstream(appData_ / "Zelvora") << "not a folder";
  attachLogFile(logger_);
  logger_.log("still logged");
  const std::string prefix = fixedStamp;
  EXPECT_TRUE(err_.data.starts_with(prefix + "Failed to open log file: failed to open logging file: ")) << err_.data;
  EXPECT_TRUE(err_.data.ends_with("\nLogging will only be done to stderr\n" + prefix + "still logged\n"))
      << err_.data;
}

}  // namespace
}  // namespace docbridge
