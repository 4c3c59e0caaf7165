#include "subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "open_file.h"
#include "paths.h"
#include "support/fake_powershell_record.h"
#include "support/process_census.h"
#include "support/scratch_dir.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

// PowerShell is found through PATH whatever PATHEXT holds (CreateProcessW
// itself tries .exe), and never as a batch file.
#ifdef _WIN32
// An argument that is not valid UTF-16 is an error that names it; dropping
// it would shift the arguments after it into other options' places.
TEST(CommandLineArguments, AnArgumentThatIsNotUtf16IsAnErrorNotDropped) {
  auto read = platform::argumentsOfCommandLine(L"tool.exe --a \"x\xD800y\" --b c");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().text(), "argument 2 is not valid UTF-16 (it holds a lone surrogate)");
  auto fine = platform::argumentsOfCommandLine(L"tool.exe --a \"J\u00FCrgen \U0001F600\" --b");
  ASSERT_TRUE(fine.has_value());
  EXPECT_EQ(*fine, (std::vector<std::string>{"tool.exe", "--a", "J\u00fcrgen \U0001F600", "--b"}));
}
#endif

TEST(FindInPath, PathExtDoesNotHideAnExecutable) {
  test_support::ScopedProcessState restore{"PATH", "PATHEXT"};
  test_support::setEnv("PATH", utf8FromPath(test_support::fakePowerShellDir()));
  const std::vector<std::optional<std::string>> pathexts = {std::nullopt, "", ".BAT;.CMD", ".EXE", ".COM;.EXE;.BAT",
                                                            ".exe;.bat"};
  for (const auto& pathext : pathexts) {
    SCOPED_TRACE(pathext.value_or("(unset)"));
    test_support::setEnv("PATHEXT", pathext);
    auto found = platform::findInPath("powershell");
    ASSERT_TRUE(found.has_value()) << found.error().text();
    EXPECT_EQ(pathFromUtf8(*found).parent_path(), test_support::fakePowerShellDir());
  }
}

TEST(FindInPath, BatchFilesAreNeverTaken) {
  test_support::ScopedProcessState restore{"PATH", "PATHEXT"};
  const fs::path dir = test_support::makeScratchDir();
  for (const char* name : {"powershell.bat", "powershell.cmd"}) std::ofstream(dir / name) << "@echo off\n";
  test_support::setEnv("PATH", utf8FromPath(dir));
  test_support::setEnv("PATHEXT", ".BAT;.CMD;.EXE");
  EXPECT_FALSE(platform::findInPath("powershell").has_value());
  fs::remove_all(dir);
}

#ifndef _WIN32
// The host ignores SIGPIPE (prepareProcess), and an ignored signal survives
// exec: a program it starts must get the default back, so that one writing
// to a pipe nobody reads ends by the signal, as it would from a shell.
TEST(StartProcess, StartedProgramDiesBySigpipeOnAClosedPipe) {
  platform::prepareProcess();
  auto pipe = platform::makePipe();
  ASSERT_TRUE(pipe.has_value()) << pipe.error().text();
  pipe->read.close();
  auto null = platform::openNullDevice();
  ASSERT_TRUE(null.has_value()) << null.error().text();
  platform::StartRequest request;
  request.program = "/bin/sh";
  // With SIGPIPE still ignored, `yes` sees the write fail and exits 1.
  request.arguments = {"-c", "exec yes"};
  request.input = null->handle();
  request.output = pipe->write.handle();
  request.error = null->handle();
  auto started = platform::startProcess(request);
  ASSERT_TRUE(started.has_value()) << started.error().text();
  pipe->write.close();
  auto status = started->wait();
  ASSERT_FALSE(status.has_value()) << "exited with " << *status;
  EXPECT_EQ(status.error().text(), "terminated by signal " + std::to_string(SIGPIPE));
}
#endif

#ifndef _WIN32
// A program let go of while it runs (a launch the host stopped waiting for)
// is collected once it has ended, at the next start: a host that stays open
// does not gather zombies.
TEST(StartProcess, AProgramLetGoOfIsCollectedOnceItHasEnded) {
  platform::StartRequest request;
  request.program = "/bin/sh";
  request.arguments = {"-c", "exit 0"};
  std::uint32_t id = 0;
  {
    auto started = platform::startProcess(request);
    ASSERT_TRUE(started.has_value()) << started.error().text();
    id = started->id();
  }  // let go of, not waited for
  // Ended by now or soon: a zombie until it is collected.
  const auto zombie = [&] {
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string pid, name, state;
    return stat >> pid >> name >> state && state == "Z";
  };
  for (int i = 0; i < 500 && !zombie(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(zombie());
  auto next = platform::startProcess(request);
  ASSERT_TRUE(next.has_value()) << next.error().text();
  EXPECT_TRUE(test_support::processIsGone(id));
  EXPECT_TRUE(next->wait().has_value());
}
#endif

// A standard handle the caller has not got, or that is not open, reaches the
// program as the null device, on every system.
TEST(StartProcess, AMissingStandardHandleIsTheNullDevice) {
  test_support::ScopedProcessState restore{"DOCBRIDGE_FAKE_PS_RECORD"};
  const fs::path dir = test_support::makeScratchDir();
  test_support::setEnv("DOCBRIDGE_FAKE_PS_RECORD", utf8FromPath(dir / "record"));
  auto out = platform::openFile(utf8FromPath(dir / "out"), platform::OpenFlags::readWrite | platform::OpenFlags::create);
  ASSERT_TRUE(out.has_value()) << out.error().text();
#ifdef _WIN32
  const platform::NativeHandle notOpen = 0;  // GetStdHandle's answer for none
#else
  auto closed = platform::openFile(utf8FromPath(dir / "closed"), platform::OpenFlags::create);
  ASSERT_TRUE(closed.has_value()) << closed.error().text();
  const platform::NativeHandle notOpen = closed->handle();
  closed->close();
#endif
  const std::string program =
      utf8FromPath(test_support::fakePowerShellDir() / ("powershell" + std::string(platform::executableSuffix)));
  auto process = platform::startProcess({program, {}, platform::invalidHandle, out->handle(), notOpen, std::nullopt});
  ASSERT_TRUE(process.has_value()) << process.error().text();
  EXPECT_EQ(process->wait().value_or(1), 0U);

  auto record = test_support::readFakePowerShellRecord(dir / "record");
#ifdef _WIN32
  EXPECT_EQ(record.values["stdin"], "char");  // NUL
  EXPECT_EQ(record.values["stdout"], "disk");
  EXPECT_EQ(record.values["stderr"], "char");
#else
  EXPECT_EQ(record.values["fd0"], "/dev/null");
  EXPECT_EQ(record.values["fd1"], (dir / "out").string());
  EXPECT_EQ(record.values["fd2"], "/dev/null");
#endif
  out->close();
  fs::remove_all(dir);
}

// A program's whole output when it ends within the limit; nothing when it
// does not, and then it is ended, not left running.
TEST(OutputWithin, TheWholeOutputOrNothingAndTheProgramEnded) {
  struct Case {
    const char* name;
    const char* sleepMs;
    std::chrono::milliseconds limit;
    std::optional<std::string> output;
  };
  const std::vector<Case> cases = {
      {"ends in time", "0", std::chrono::milliseconds(60000), "answer"},
      {"outlives the limit", "60000", std::chrono::milliseconds(300), std::nullopt},
  };
  test_support::ScopedProcessState restore{"DOCBRIDGE_FAKE_PS_RECORD", "DOCBRIDGE_FAKE_PS_OUTPUT",
                                           "DOCBRIDGE_FAKE_PS_SLEEP_MS"};
  const std::string program =
      utf8FromPath(test_support::fakePowerShellDir() / ("powershell" + std::string(platform::executableSuffix)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = test_support::makeScratchDir();
    test_support::setEnv("DOCBRIDGE_FAKE_PS_RECORD", utf8FromPath(dir / "record"));
    test_support::setEnv("DOCBRIDGE_FAKE_PS_OUTPUT", "answer");
    test_support::setEnv("DOCBRIDGE_FAKE_PS_SLEEP_MS", c.sleepMs);
    auto out = platform::makePipe();
    ASSERT_TRUE(out.has_value()) << out.error().text();
    // Standard error too, as the PowerShell probe starts it.
    auto process = platform::startProcess(
        {program, {}, platform::invalidHandle, out->write.handle(), out->write.handle(), std::nullopt});
    ASSERT_TRUE(process.has_value()) << process.error().text();
    out->write.close();
    const std::uint32_t id = process->id();
    const int threadsBefore = test_support::threadCount();
    auto output = platform::outputWithin(std::move(out->read), std::move(*process), c.limit);
    // Nothing left behind either way: no thread reading on, no program.
    EXPECT_EQ(test_support::threadCount(), threadsBefore);
    EXPECT_TRUE(test_support::processIsGone(id));
    if (c.output) {
      ASSERT_TRUE(output.has_value());
      EXPECT_NE(output->find(*c.output), std::string::npos) << *output;
      EXPECT_TRUE(fs::exists(dir / "record.done"));
    } else {
      EXPECT_FALSE(output.has_value());
      // Ended before it could finish: it never says it is done.
      EXPECT_FALSE(fs::exists(dir / "record.done"));
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace docbridge
