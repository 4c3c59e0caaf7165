/*
 * Runs runUrl against a fake PowerShell that writes what it saw into a record (its arguments,
 * standard handles, open descriptors, session and pid), then checks that record and what runUrl
 * returned. SetUp makes a fresh scratch folder the current folder and points APPDATA into it.
 * state_ is built with APPDATA and USERPROFILE. TearDown drops the fake and state_ before removing
 * the folder. Each test sets the fake's output, exit status, delay or PATH place before calling
 * run(). Because runUrl can return before the command ends, waitUntilDone is used wherever the
 * command's end matters.
 */
#include "launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "launch_command.h"
#include "support/fake_powershell_record.h"
#include "support/fake_streams.h"
#include "support/scratch_dir.h"
#include "support/windows_command_line.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakePowerShell;
using testing::StringSink;

// A fixed clock makes every log line begin with exactly `stamp`, which is the logger's "[1]"
// prefix followed by this time.
platform::LocalTime fixedTime() { return {2020, 3, 5, 14, 7, 9}; }
const std::string stamp = "[1]2020/03/05 14:07:09 ";

#ifndef _WIN32
// Whether this process still has a descriptor open on `file`.
bool holdsOpen(const fs::path& file) {
  // Each entry under /proc/self/fd is a link to what that descriptor has open. An entry that
  // cannot be read yields an empty path and an error code, so it simply does not match.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) == file) return true;
  }
  return false;
}
#endif

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scratch folder is made current so that cmd.log, which runUrl opens by its bare name,
    // lands in it. It also gives the relative PATH entries used below a folder to name.
    fs::current_path(dir_);
    testing::setEnv("APPDATA", (dir_ / "appdata").u8string());
  }
  void TearDown() override {
    // The fake and state_ are released before the folder the fake records into is removed.
    fake_.reset();
    state_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Launches Word with a five-second limit unless the test says otherwise; the launcher's log
  // lines land in err_.
  Status run(std::string_view url = "file:///C:/Docs/report.docx", std::chrono::milliseconds limit = 5s) {
    return runUrl(logger_, "word", url, limit);
  }
  // The exact text the fake PowerShell must receive as its one argument.
  std::string expectedCommandText(std::string_view url) const {
    return powerShellCommandText("winword", url).value();
  }

  fs::path dir_ = testing::makeScratchDir();
  std::unique_ptr<testing::ScopedProcessState> state_ =
      std::make_unique<testing::ScopedProcessState>(std::initializer_list<const char*>{"APPDATA", "USERPROFILE"});
  // Declared after dir_, so its record path is built from a member that is already initialised.
  std::unique_ptr<FakePowerShell> fake_ = std::make_unique<FakePowerShell>(dir_ / "record");
  StringSink err_;
  Logger logger_{err_, "[1]", fixedTime};
};

TEST_F(LauncherTest, StartsPowerShellWithTheCommandTextAsItsOnlyArgument) {
  fake_->output("started\n");
  ASSERT_TRUE(run()) << err_.data;
  auto record = fake_->record();
  ASSERT_TRUE(record.present);
  EXPECT_EQ(record.args, std::vector<std::string>{expectedCommandText("file:///C:/Docs/report.docx")});
  EXPECT_EQ(err_.data, "");
  EXPECT_TRUE(fake_->waitUntilDone());
  // The output appears twice, plainly and as "err:started", because the error handle is the same
  // handle as the output handle.
  EXPECT_EQ(testing::readAll(dir_ / "cmd.log"), "started\nerr:started\n");
#ifdef _WIN32
  EXPECT_EQ(record.values["stdin"], "char");  // the NUL device
  // The command line PowerShell was started with must split back into exactly its path and the
  // command text.
  auto split = test_support::splitWindowsCommandLine(record.values["commandline"]);
  ASSERT_EQ(split.size(), 2U) << record.values["commandline"];
  EXPECT_EQ(split[1], expectedCommandText("file:///C:/Docs/report.docx"));
#else
  EXPECT_EQ(record.values["fd0"], "/dev/null");
  EXPECT_EQ(record.values["fd1"], (dir_ / "cmd.log").string());
  EXPECT_EQ(record.values["fd2"], (dir_ / "cmd.log").string());
  // Only the three standard descriptors (and the one that listed them).
  EXPECT_EQ(std::count(record.values["open"].begin(), record.values["open"].end(), ' '), 4) << record.values["open"];
  // A session of its own: it outlives the host's.
  EXPECT_EQ(record.values["session"], record.values["pid"]);
#endif
}

TEST_F(LauncherTest, HostileUrlsArriveAsOneUnchangedArgument) {
  const std::vector<std::string> urls = {
      "file:///C:/a b/it's $(calc) `whoami` & | ; {x} %TEMP% @(1) \"q\".docx",
      "file:///C:/\xE2\x80\x98quoted\xE2\x80\x99 \xE2\x80\x9A\xE2\x80\x9B';calc;'.xlsx",
      "file:///C:/back\\\\\"slash\\\\\\J\xC3\xBCrgen \xC3\x85sa.pptx",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(run(url)) << err_.data;
    auto record = fake_->record();
    ASSERT_EQ(record.args.size(), 1U);
    EXPECT_EQ(record.args[0], expectedCommandText(url));
    ASSERT_TRUE(fake_->waitUntilDone());
    // record.done marks a finished command, so it is removed to make the next waitUntilDone wait
    // for the next run.
    fs::remove(dir_ / "record.done");
  }
}

TEST_F(LauncherTest, NonZeroExitStatus) {
  // Each status must come back as the decimal text of the exit code; 255 checks the top of a byte.
  std::vector<std::pair<std::uint32_t, std::string>> cases = {{1, "exit status 1"}, {255, "exit status 255"}};
#ifdef _WIN32
  cases.emplace_back(0xC0000005U, "exit status 3221225477");  // unsigned, as Windows reports it
#endif
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(text);
    // Cleared so that each case sees exactly one log line pointing to cmd.log.
    err_.data.clear();
    fake_->exitWith(static_cast<int>(status));
    auto ran = run();
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().text(), text);
    // A non-zero exit must stay distinct from the time-out, which the handler answers differently.
    EXPECT_FALSE(isError(ran.error(), TimeoutReachedError()));
    EXPECT_EQ(err_.data, stamp + "Failed to start process. Please read cmd.log for more information\n");
  }
}

TEST_F(LauncherTest, PowerShellMissingFromPath) {
  fs::create_directories(dir_ / "empty");
  // With no PowerShell on PATH, open() fails before the command log is opened, so nothing is
  // logged.
  fake_->removeFromPath(dir_ / "empty");
  auto ran = run();
  ASSERT_FALSE(ran.has_value());
  EXPECT_NE(ran.error().text().find("executable file not found"), std::string::npos) << ran.error().text();
  EXPECT_EQ(err_.data, "");  // no line about cmd.log
}

TEST_F(LauncherTest, APowerShellInTheCurrentFolderNeverRuns) {
  // Relative and empty PATH entries name the current folder; a program
  // planted there must not be taken.
  fs::copy_file(testing::fakePowerShellDir() / fs::path(platform::findInPath("powershell").value()).filename(),
                dir_ / fs::path(platform::findInPath("powershell").value()).filename());
  // "." and "" both name the current folder, and "fake-bin" is a relative entry. In every case the
  // copy planted in the current folder must not be run.
  for (const char* path : {".", "", "fake-bin"}) {
    SCOPED_TRACE(path);
    testing::setEnv("PATH", std::u8string(path, path + std::char_traits<char>::length(path)));
    auto ran = run();
    ASSERT_FALSE(ran.has_value());
    EXPECT_FALSE(fake_->record().present);
  }
}

TEST_F(LauncherTest, CommandLogIsWrittenFromItsStartOverTheOldText) {
  // There are twenty bytes of old text. The 3-byte "new" and the 7-byte "err:new" overwrite the
  // first ten, leaving "ABCDEFGHIJ", because the log is opened neither truncated nor appended to.
  std::ofstream(dir_ / "cmd.log") << "0123456789ABCDEFGHIJ";
  fake_->output("new");
  ASSERT_TRUE(run());
  ASSERT_TRUE(fake_->waitUntilDone());
  EXPECT_EQ(testing::readAll(dir_ / "cmd.log"), "newerr:newABCDEFGHIJ");
}

TEST_F(LauncherTest, CommandLogThatCannotBeOpenedSendsOutputToStandardError) {
  // A folder takes the cmd.log name and appdata holds a plain file, so opening the command log
  // fails. runUrl must log why and still launch.
  fs::create_directories(dir_ / "cmd.log");
  fs::create_directories(dir_ / "appdata");
  std::ofstream(dir_ / "appdata" / "Zelvora") << "a file, not a folder";
  ASSERT_TRUE(run());
  EXPECT_TRUE(err_.data.starts_with(stamp + "Failed to create log file for command: failed to open logging file: "))
      << err_.data;
  auto record = fake_->record();
  EXPECT_TRUE(record.present);  // the launch still happened
#ifndef _WIN32
  std::error_code ec;
  // The child's standard output must be whatever the host's descriptor 2 points to.
  EXPECT_EQ(record.values["fd1"], fs::read_symlink("/proc/self/fd/2", ec).string());
#endif
}

TEST_F(LauncherTest, TimeOutLeavesTheCommandRunningAndItClosesTheLogWhenDone) {
  // The fake sleeps 1500 ms while runUrl waits only 300 ms, so the time-out comes first and the
  // command is still running.
  fake_->sleepMs(1500);
  auto before = std::chrono::steady_clock::now();
  auto ran = run("file:///C:/Docs/report.docx", 300ms);
  auto waited = std::chrono::steady_clock::now() - before;
  ASSERT_FALSE(ran.has_value());
  EXPECT_TRUE(isError(ran.error(), TimeoutReachedError()));
  EXPECT_EQ(ran.error().text(), "timeout reached");
  EXPECT_GE(waited, 300ms);
  EXPECT_FALSE(fs::exists(dir_ / "record.done"));  // returned well before the command ended
  EXPECT_EQ(err_.data, "");
#ifndef _WIN32
  // After the time-out, the detached worker still holds the log's descriptor.
  EXPECT_TRUE(holdsOpen(dir_ / "cmd.log"));
#endif
  ASSERT_TRUE(fake_->waitUntilDone());
#ifndef _WIN32
  // The worker closes the log only after the command's wait returns, so the test polls for up to
  // 10 s instead of expecting it closed at once.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (holdsOpen(dir_ / "cmd.log") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(holdsOpen(dir_ / "cmd.log"));
#endif
}

}  // namespace
}  // namespace docbridge
