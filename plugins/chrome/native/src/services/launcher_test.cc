#include "launcher.h"
#include "shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "support/command_oracle.h"
#include "support/fake_powershell_record.h"
#include "support/fake_streams.h"
#include "support/fixed_clock.h"
#include "support/hostile_urls.h"
#include "support/process_census.h"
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

// What this process's descriptors name (the listing's own left out).
std::set<std::string> openDescriptors() {
  std::set<std::string> named;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    named.insert(e.path().filename().string() + " " + fs::read_symlink(e.path(), ec).string());
  }
  return named;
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

// The command goes on by itself; the host keeps nothing of it: no thread
// waiting on, no handle to the command log.
TEST_F(LauncherTest, TimeOutLeavesTheCommandRunningAndNothingOfItInTheHost) {
  fake_->sleepMs(1500);
  const int threadsBefore = test_support::threadCount();
  auto before = std::chrono::steady_clock::now();
  auto ran = run("file:///C:/Docs/report.docx", 300ms);
  auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_TRUE(std::holds_alternative<TimeoutReached>(ran));
  EXPECT_GE(waited, 300ms);
  EXPECT_FALSE(fs::exists(dir_ / "record.done"));  // returned well before the command ended
  EXPECT_EQ(err_.data, "");
  EXPECT_EQ(test_support::threadCount(), threadsBefore);
#ifndef _WIN32
  EXPECT_FALSE(holdsOpen(dir_ / "cmd.log"));
#endif
  ASSERT_TRUE(fake_->waitUntilDone());
}

// The shell's call is made by a program of its own (a copy of the host), and
// waited for up to the limit on the calling thread: its success, what it
// wrote to its standard error when it failed, or a time-out while it goes on,
// with no thread and no handle of it left in the host.
TEST_F(LauncherTest, RunShellStartsTheCallAndTellsWhatBecameOfIt) {
  const platform::ShellRequest request{platform::ShellAction::showInFolder, "\\\\fs01\\share\\a.txt"};
  struct Case {
    const char* name;
    int exit;
    std::string output;
    int sleepMs;
    std::string expected;  // as describe() gives it
  };
  const std::vector<Case> cases = {
      {"shown", 0, "", 0, "exited 0"},
      {"failed", 1, "SHParseDisplayName: the network path was not found\n", 0,
       "failed: err:SHParseDisplayName: the network path was not found"},
      {"failed without a word", 3, "", 0, "failed: exited with status 3"},
      {"not answered in time", 0, "", 3000, "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "record");
    fs::remove(dir_ / "record.done");
    fake_->exitWith(c.exit);
    fake_->output(c.output);
    fake_->sleepMs(c.sleepMs);
    std::optional<platform::ShellRequest> asked;
    const ShellStart start = [&](const platform::ShellRequest& given) -> Result<platform::StartRequest> {
      asked = given;
      platform::StartRequest program;
      program.program = test_support::standInPath();
      program.arguments = {"show-in-folder", given.path};
      program.detached = true;
      return program;
    };
    const int threadsBefore = test_support::threadCount();
#ifndef _WIN32
    const std::set<std::string> descriptorsBefore = openDescriptors();
#endif
    const LaunchOutcome outcome = runShell(start, request, c.sleepMs > 0 ? 200ms : 30s);
    EXPECT_EQ(describe(outcome), c.expected);
    EXPECT_EQ(asked, request);
    EXPECT_EQ(test_support::threadCount(), threadsBefore);
#ifndef _WIN32
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
#endif
    // A call still running when the answer went goes on to its end.
    ASSERT_TRUE(fake_->waitUntilDone());
    EXPECT_EQ(fake_->record().args, (std::vector<std::string>{"show-in-folder", request.path}));
  }
}

// The copy of the host that makes the call is this program, detached, told
// the action and the path; it reads them back the same way.
TEST(ShellCallRequestTest, NamesThisProgramAndReadsBackItsArguments) {
  for (const platform::ShellRequest& request :
       {platform::ShellRequest{platform::ShellAction::openFolder, "\\\\fs01\\share\\Q3 Plan\\"},
        platform::ShellRequest{platform::ShellAction::showInFolder, "C:\\Docs\\a \"b\".docx"}}) {
    const auto start = platform::shellCallRequest(request);
    ASSERT_TRUE(start.has_value()) << start.error().text();
    EXPECT_EQ(start->program, platform::currentExecutablePath().value());
    EXPECT_TRUE(start->detached);
    ASSERT_FALSE(start->arguments.empty());
    EXPECT_EQ(start->arguments.front(), platform::shellCallArgument);
    const std::vector<std::string> rest(start->arguments.begin() + 1, start->arguments.end());
    EXPECT_EQ(platform::shellRequestFromArguments(rest), request);
  }
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {}, {"open-folder"}, {"run", "C:\\a.exe"}, {"open-folder", "C:\\", "more"}}) {
    EXPECT_FALSE(platform::shellRequestFromArguments(wrong).has_value());
  }
}

}  // namespace
}  // namespace docbridge
