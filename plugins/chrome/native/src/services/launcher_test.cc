#include "launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/command_oracle.h"
#include "support/fake_powershell_record.h"
#include "support/fake_streams.h"
#include "support/fixed_clock.h"
#include "support/hostile_urls.h"
#include "support/scratch_dir.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::FakePowerShell;
using test_support::StringSink;

using test_support::fixedTime;
using test_support::fixedStamp;

// What a failed expectation on an outcome prints.
std::string describe(const LaunchOutcome& outcome) {
  if (std::holds_alternative<TimeoutReached>(outcome)) return "timed out";
  if (const auto* exited = std::get_if<Exited>(&outcome)) return "exited " + std::to_string(exited->status);
  return "failed: " + std::get<LaunchFailed>(outcome).error.text();
}

::testing::AssertionResult hasExited(const LaunchOutcome& outcome) {
  if (std::holds_alternative<Exited>(outcome)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(outcome);
}

#ifndef _WIN32
// Whether this process still has a descriptor open on `file`.
bool holdsOpen(const fs::path& file) {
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
    fs::current_path(dir_);
    test_support::setEnv("APPDATA", utf8FromPath(dir_ / "appdata"));
  }
  void TearDown() override {
    fake_.reset();
    state_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  LaunchOutcome run(std::string_view url = "file:///C:/Docs/report.docx", std::chrono::milliseconds limit = 5s) {
    return runUrl(logger_, OfficeApplication::word, url, limit);
  }

  fs::path dir_ = test_support::makeScratchDir();
  std::unique_ptr<test_support::ScopedProcessState> state_ =
      std::make_unique<test_support::ScopedProcessState>(std::initializer_list<const char*>{"APPDATA", "USERPROFILE"});
  std::unique_ptr<FakePowerShell> fake_ = std::make_unique<FakePowerShell>(dir_ / "record");
  StringSink err_;
  Logger logger_{err_, "[1]", fixedTime};
};

TEST_F(LauncherTest, StartsPowerShellWithTheCommandTextAsItsOnlyArgument) {
  fake_->output("started\n");
  auto ran = run();
  auto* exited = std::get_if<Exited>(&ran);
  ASSERT_TRUE(exited != nullptr) << describe(ran) << "\n" << err_.data;
  EXPECT_EQ(exited->status, 0U);
  auto record = fake_->record();
  ASSERT_TRUE(record.present);
  ASSERT_EQ(record.args.size(), 1U);
  EXPECT_EQ(record.values["self"], test_support::expectedPowerShell());
  EXPECT_EQ(test_support::startProcessCommandProblem(record.args[0], test_support::expectedWord(),
                                                     "file:///C:/Docs/report.docx"),
            "");
  EXPECT_EQ(err_.data, "");
  EXPECT_TRUE(fake_->waitUntilDone());
  EXPECT_EQ(test_support::readAll(dir_ / "cmd.log"), "started\nerr:started\n");
#ifdef _WIN32
  EXPECT_EQ(record.values["stdin"], "char");  // the NUL device
  // Started by its full path, the command text as its one argument.
  EXPECT_EQ(test_support::commandLineProblem(record.values["commandline"],
                                             {test_support::systemPowerShell(), record.args[0]}),
            "");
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
  for (const auto& url : test_support::hostileFileUrls) {
    SCOPED_TRACE(url);
    auto ran = run(url);
    ASSERT_TRUE(hasExited(ran)) << err_.data;
    auto record = fake_->record();
    ASSERT_EQ(record.args.size(), 1U);
    EXPECT_EQ(test_support::startProcessCommandProblem(record.args[0], test_support::expectedWord(), url), "");
    ASSERT_TRUE(fake_->waitUntilDone());
    fs::remove(dir_ / "record.done");
  }
}

TEST_F(LauncherTest, NonZeroExitStatus) {
  std::vector<std::uint32_t> statuses = {1, 255};
#ifdef _WIN32
  statuses.push_back(0xC0000005U);  // all 32 bits, as Windows reports it
#endif
  for (std::uint32_t status : statuses) {
    SCOPED_TRACE(status);
    fake_->exitWith(static_cast<int>(status));
    auto ran = run();
    auto* exited = std::get_if<Exited>(&ran);
    ASSERT_TRUE(exited != nullptr) << describe(ran);
    EXPECT_EQ(exited->status, status);
    EXPECT_EQ(err_.data, "");  // the handler tells the log
  }
}

#ifndef _WIN32
// Under Wine PowerShell is not looked up on PATH (the next two tests).
TEST_F(LauncherTest, PowerShellMissingFromPath) {
  fs::create_directories(dir_ / "empty");
  fake_->removeFromPath(dir_ / "empty");
  auto ran = run();
  auto* failed = std::get_if<LaunchFailed>(&ran);
  ASSERT_TRUE(failed != nullptr);
  EXPECT_TRUE(failed->error.text().contains("executable file not found")) << failed->error.text();
  EXPECT_EQ(err_.data, "");
  EXPECT_FALSE(fs::exists(dir_ / "cmd.log"));
}

TEST_F(LauncherTest, APowerShellInTheCurrentFolderNeverRuns) {
  // Relative and empty PATH entries name the current folder; a program
  // planted there must not be taken.
  fs::copy_file(test_support::fakePowerShellDir() / "powershell", dir_ / "powershell");
  for (const char* path : {".", "", "fake-bin"}) {
    SCOPED_TRACE(path);
    test_support::setEnv("PATH", std::string(path));
    EXPECT_TRUE(std::holds_alternative<LaunchFailed>(run()));
    EXPECT_FALSE(fake_->record().present);
  }
}
#else
TEST_F(LauncherTest, ProgramsPlantedOnPathOrInTheCurrentFolderNeverRun) {
  fs::copy_file(test_support::standInProgram(), dir_ / "powershell.exe");
  fs::copy_file(test_support::standInProgram(), dir_ / "winword.exe");
  for (const char* path : {".", "", "planted"}) {
    SCOPED_TRACE(path);
    if (std::string_view(path) != "planted") test_support::setEnv("PATH", std::string(path));
    ASSERT_TRUE(hasExited(run()));
    auto record = fake_->record();
    EXPECT_EQ(record.values["self"], test_support::systemPowerShell());
    ASSERT_EQ(record.args.size(), 1U);
    EXPECT_EQ(test_support::startProcessCommandProblem(record.args[0], test_support::expectedWord(),
                                                       "file:///C:/Docs/report.docx"),
              "");
    ASSERT_TRUE(fake_->waitUntilDone());
    fs::remove(dir_ / "record.done");
  }
  EXPECT_FALSE(fs::exists(fake_->plantedScriptRan()));
}

TEST_F(LauncherTest, OfficeWithoutAnAppPathsRegistrationIsNotStarted) {
  auto ran = runUrl(logger_, OfficeApplication::powerpoint, "file:///C:/Docs/deck.pptx", 5s);
  auto* failed = std::get_if<LaunchFailed>(&ran);
  ASSERT_TRUE(failed != nullptr);
  EXPECT_EQ(failed->error.text(), "powerpnt is not installed: no App Paths registration");
  EXPECT_EQ(err_.data, "");
  EXPECT_FALSE(fake_->record().present);
  EXPECT_FALSE(fs::exists(dir_ / "cmd.log"));
}
#endif

TEST_F(LauncherTest, CommandLogIsWrittenFromItsStartOverTheOldText) {
  std::ofstream(dir_ / "cmd.log") << "0123456789ABCDEFGHIJ";
  fake_->output("new");
  ASSERT_TRUE(hasExited(run()));
  ASSERT_TRUE(fake_->waitUntilDone());
  EXPECT_EQ(test_support::readAll(dir_ / "cmd.log"), "newerr:newABCDEFGHIJ");
}

TEST_F(LauncherTest, CommandLogThatCannotBeOpenedSendsOutputToStandardError) {
  fs::create_directories(dir_ / "cmd.log");
  fs::create_directories(dir_ / "appdata");
  std::ofstream(dir_ / "appdata" / "Zelvora") << "a file, not a folder";
  ASSERT_TRUE(hasExited(run()));
  EXPECT_TRUE(err_.data.starts_with(fixedStamp + "Failed to create log file for command: failed to open logging file: "))
      << err_.data;
  auto record = fake_->record();
  EXPECT_TRUE(record.present);  // the launch still happened
#ifndef _WIN32
  std::error_code ec;
  EXPECT_EQ(record.values["fd1"], fs::read_symlink("/proc/self/fd/2", ec).string());
#endif
}

TEST_F(LauncherTest, TimeOutLeavesTheCommandRunningAndItClosesTheLogWhenDone) {
  fake_->sleepMs(1500);
  auto before = std::chrono::steady_clock::now();
  auto ran = run("file:///C:/Docs/report.docx", 300ms);
  auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_TRUE(std::holds_alternative<TimeoutReached>(ran));
  EXPECT_GE(waited, 300ms);
  EXPECT_FALSE(fs::exists(dir_ / "record.done"));  // returned well before the command ended
  EXPECT_EQ(err_.data, "");
#ifndef _WIN32
  EXPECT_TRUE(holdsOpen(dir_ / "cmd.log"));
#endif
  ASSERT_TRUE(fake_->waitUntilDone());
#ifndef _WIN32
  auto until = std::chrono::steady_clock::now() + 10s;
  while (holdsOpen(dir_ / "cmd.log") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(holdsOpen(dir_ / "cmd.log"));
#endif
}

// The shell's call is made on a worker thread of its own (COM is started
// there on Windows) and waited for up to the limit: its success, its error,
// or a time-out while it goes on.
TEST(RunShellTest, MakesTheCallOnAWorkerAndTellsWhatBecameOfIt) {
  const platform::ShellRequest request{platform::ShellAction::showInFolder, "\\\\fs01\\share\\a.txt"};
  struct Case {
    const char* name;
    Status answer;
    bool answersLate;
    std::string expected;  // as describe() gives it
  };
  const std::vector<Case> cases = {
      {"shown", {}, false, "exited 0"},
      {"failed", fail("SHParseDisplayName: the network path was not found"), false,
       "failed: SHParseDisplayName: the network path was not found"},
      {"not answered in time", {}, true, "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Seen {
      std::mutex mutex;
      std::condition_variable changed;
      std::optional<platform::ShellRequest> request;
      std::thread::id thread;
      bool released = false;
      bool done = false;
    };
    auto seen = std::make_shared<Seen>();
    const ShellCall call = [seen, c](const platform::ShellRequest& asked) -> Status {
      std::unique_lock lock(seen->mutex);
      seen->request = asked;
      seen->thread = std::this_thread::get_id();
      if (c.answersLate) seen->changed.wait(lock, [&] { return seen->released; });
      seen->done = true;
      seen->changed.notify_all();
      return c.answer;
    };
    const LaunchOutcome outcome = runShell(call, request, c.answersLate ? 50ms : 30s);
    EXPECT_EQ(describe(outcome), c.expected);
    std::unique_lock lock(seen->mutex);
    seen->released = true;
    seen->changed.notify_all();
    // A call still running when the answer went goes on to its end.
    ASSERT_TRUE(seen->changed.wait_for(lock, 30s, [&] { return seen->done; }));
    EXPECT_EQ(seen->request, request);
    EXPECT_NE(seen->thread, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace docbridge
