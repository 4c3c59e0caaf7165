#include "log_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;
using platform::OpenFlags;

constexpr OpenFlags logFlags = OpenFlags::readWrite | OpenFlags::create | OpenFlags::append;

class LogRotationTest : public test_support::ScratchDirTest {
 protected:

  std::string path() const { return utf8FromPath(dir_ / "zelvora-docbridge.log"); }
  std::string rotated() const { return utf8FromPath(dir_ / "zelvora-docbridge.log.1"); }
  std::string read(const std::string& p) const { return test_support::readAll(pathFromUtf8(p)); }
  // Old lines of `size` bytes in all.
  static std::string oldLines(std::uint64_t size) {
    std::string text(size, 'o');
    for (std::size_t i = 99; i < text.size(); i += 100) text[i] = '\n';
    return text;
  }
  void writeLog(const std::string& text) { std::ofstream(pathFromUtf8(path()), std::ios::binary) << text; }
  platform::File openLog() const { return platform::openFile(path(), logFlags).value(); }

  // Rotates as a starting host does, then logs `line` through the result.
  void start(platform::File log, const std::string& line, const RotationOperations& operations = {}) {
    platform::File file = rotateLargeLog(std::move(log), path(), logFlags, operations);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(platform::writeAll(file.handle(), line));
  }
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(utf8FromPath(entry.path().filename()));
    std::ranges::sort(names);
    return names;
  }
};

TEST_F(LogRotationTest, OnlyALogLargerThanTheLimitIsRotated) {
  struct Case {
    std::uint64_t size;
    bool olderRotatedLog;
    bool rotates;
  };
  for (const Case& c : {Case{0, false, false}, Case{logRotationLimit, true, false}, Case{logRotationLimit + 1, false, true},
                        Case{logRotationLimit + 1, true, true}, Case{3 * logRotationLimit, false, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + (c.olderRotatedLog ? " with an older .1" : ""));
    const std::string old = oldLines(c.size);
    writeLog(old);
    if (c.olderRotatedLog) std::ofstream(pathFromUtf8(rotated()), std::ios::binary) << "older\n";
    start(openLog(), "new\n");
    if (c.rotates) {
      EXPECT_EQ(read(rotated()), old);
      EXPECT_EQ(read(path()), "new\n");
    } else {
      EXPECT_EQ(read(path()), old + "new\n");
      EXPECT_EQ(read(rotated()), c.olderRotatedLog ? "older\n" : "");
    }
    fs::remove(pathFromUtf8(path()));
    fs::remove(pathFromUtf8(rotated()));
  }
}

// The second host opened the large log, then waited for the lock while the
// first rotated it: it finds the fresh file and neither rotates again nor
// writes into the rotated one.
TEST_F(LogRotationTest, AHostThatFoundTheLogLargeBeforeAnotherRotatedItDoesNotRotateAgain) {
  const std::string old = oldLines(logRotationLimit + 100);
  writeLog(old);
  platform::File second = openLog();
  start(openLog(), "first\n");
  start(std::move(second), "second\n");
  // On Windows too: every host's handle lets the file be renamed.
  EXPECT_EQ(read(rotated()), old);
  EXPECT_EQ(read(path()), "first\nsecond\n");
}

// Windows renames no file over one that is still open elsewhere: a
// long-running host writing to the last rotated log. That one is renamed
// aside and deleted, and the log is rotated all the same.
TEST_F(LogRotationTest, ARotatedLogThatCannotBeReplacedIsMovedAsideAndTheLogRotated) {
  RotationOperations likeWindows;
  likeWindows.rename = [](const std::string& from, const std::string& to) -> Status {
    if (fs::exists(pathFromUtf8(to))) return fail("rename " + from + ": Access is denied.");
    return platform::replaceFile(from, to);
  };
  const std::string old = oldLines(logRotationLimit + 1);
  writeLog(old);
  std::ofstream(pathFromUtf8(rotated()), std::ios::binary) << "held by a long-running host\n";
  start(openLog(), "new\n", likeWindows);
  EXPECT_EQ(read(path()), "new\n");
  EXPECT_EQ(read(rotated()), old);
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"zelvora-docbridge.log", "zelvora-docbridge.log.1"}));
}

// A long-running host looks at its log every logRecheckInterval bytes: it
// follows the file at the path when another host rotated its own away, and
// rotates the log itself once it is too large.
TEST_F(LogRotationTest, AHostThatStaysOpenKeepsItsLogBounded) {
  const std::string chunk = oldLines(logRecheckInterval);
  {
    SCOPED_TRACE("rotated away by another host");
    LogFileSink sink(openLog(), path(), logFlags);
    ASSERT_TRUE(sink.writeAll(std::string("before\n")));
    fs::rename(pathFromUtf8(path()), pathFromUtf8(rotated()));
    std::ofstream(pathFromUtf8(path()), std::ios::binary) << "fresh\n";
    ASSERT_TRUE(sink.writeAll(std::string("still old\n")));
    ASSERT_TRUE(sink.writeAll(chunk));  // the look comes after this write
    ASSERT_TRUE(sink.writeAll(std::string("after\n")));
    EXPECT_EQ(read(rotated()), "before\nstill old\n" + chunk);
    EXPECT_EQ(read(path()), "fresh\nafter\n");
  }
  fs::remove(pathFromUtf8(path()));
  fs::remove(pathFromUtf8(rotated()));
  {
    SCOPED_TRACE("grown past the limit");
    const std::string old = oldLines(logRotationLimit - 10);
    writeLog(old);
    LogFileSink sink(openLog(), path(), logFlags);
    ASSERT_TRUE(sink.writeAll(chunk));
    ASSERT_TRUE(sink.writeAll(std::string("after\n")));
    EXPECT_EQ(read(rotated()), old + chunk);
    EXPECT_EQ(read(path()), "after\n");
  }
  fs::remove(pathFromUtf8(path()));
  fs::remove(pathFromUtf8(rotated()));
  {
    SCOPED_TRACE("below the interval nothing is looked at");
    RotationOperations counted;
    static int looks = 0;
    looks = 0;
    counted.isAt = [](platform::NativeHandle handle, const std::string& at) {
      ++looks;
      return platform::isFileAtPath(handle, at);
    };
    LogFileSink sink(openLog(), path(), logFlags, counted);
    for (std::uint64_t written = 0; written + 100 < logRecheckInterval; written += 100) {
      ASSERT_TRUE(sink.writeAll(std::string(99, 'x') + "\n"));
    }
    EXPECT_EQ(looks, 0);
    ASSERT_TRUE(sink.writeAll(std::string(99, 'x') + "\n"));
    EXPECT_EQ(looks, 1);
  }
}

TEST_F(LogRotationTest, ARotationThatCannotBeMadeLeavesTheLogToAppendTo) {
  struct Case {
    const char* name;
    RotationOperations operations;
  };
  RotationOperations lockNotHad;
  lockNotHad.lock = [](const std::string&, std::chrono::milliseconds) -> Result<platform::FilePathLock> {
    return fail("lock: held by another process");
  };
  RotationOperations renameRefused;
  renameRefused.rename = [](const std::string&, const std::string&) -> Status {
    return fail("rename: The process cannot access the file because it is being used by another process.");
  };
  RotationOperations sizeUnknown;
  sizeUnknown.size = [](platform::NativeHandle) -> Result<std::uint64_t> { return fail("fstat: no size"); };
  const std::string old = oldLines(logRotationLimit + 1);
  for (const auto& [name, operations] :
       {Case{"lock not had", lockNotHad}, Case{"rename refused", renameRefused}, Case{"size unknown", sizeUnknown}}) {
    SCOPED_TRACE(name);
    writeLog(old);
    start(openLog(), "appended\n", operations);
    EXPECT_EQ(read(path()), old + "appended\n");
    EXPECT_FALSE(fs::exists(pathFromUtf8(rotated())));
  }
}

// The lock serialises the hosts of one log path, and only those.
TEST_F(LogRotationTest, TheLockIsHeldPerPathUntilReleased) {
  const std::string other = utf8FromPath(dir_ / "other" / "zelvora-docbridge.log");
  fs::create_directories(dir_ / "other");
  {
    auto held = platform::lockFilePath(path(), rotationLockWait);
    ASSERT_TRUE(held.has_value()) << held.error().text();
    // Another thread stands for another host: a mutex and flock are both
    // held per handle, not per thread or process alone.
    bool samePathLocked = true, otherPathLocked = false;
    std::thread([&] {
      samePathLocked = platform::lockFilePath(path(), std::chrono::milliseconds(50)).has_value();
      otherPathLocked = platform::lockFilePath(other, std::chrono::milliseconds(50)).has_value();
    }).join();
    EXPECT_FALSE(samePathLocked);
    EXPECT_TRUE(otherPathLocked);
  }
  EXPECT_TRUE(platform::lockFilePath(path(), std::chrono::milliseconds(50)).has_value());
}

}  // namespace
}  // namespace docbridge
