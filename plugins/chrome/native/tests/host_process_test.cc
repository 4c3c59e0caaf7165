// The built host, started with pipes the way a browser starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/command_oracle.h"
#include "support/fake_powershell_record.h"
#include "support/host_process.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;
using test_support::frameOf;
using test_support::framesIn;
using test_support::HostOptions;
using test_support::logMessages;
using test_support::runHost;

const std::string testReply = std::string("\x21\x00\x00\x00", 4) + R"({"type":"success","payload":"v1"})";

class HostProcessTest : public test_support::ScratchDirTest {
 protected:
  HostOptions options() const { return {utf8FromPath(dir_), false}; }
  std::string logFile() const { return test_support::readAll(dir_ / "zelvora-docbridge.log"); }
};

TEST_F(HostProcessTest, TestMessagesAreAnsweredInOrder) {
  auto run = runHost(frameOf(Message{"test", "ignored"}) + frameOf(Message{"test", ""}), options());
  EXPECT_EQ(run.exitCode, 0U);
  EXPECT_EQ(run.output, testReply + testReply);
  std::vector<std::string> expected{"Received test message", "Received test message"};
  EXPECT_EQ(logMessages(run.errors, run.processId), expected);
  // The same lines, with the same process id, in the log file.
  EXPECT_EQ(logMessages(logFile(), run.processId), expected);
  EXPECT_EQ(logFile(), run.errors);
}

TEST_F(HostProcessTest, UnknownTypesAreIgnoredSilently) {
  std::string input = frameOf(Message{"Test", ""}) + frameOf(Message{"", "x"}) + frame("null") +
                      frame(R"({"payload":"no type"})") + frameOf(Message{"test ", ""}) +
                      frameOf(Message{"test", ""});
  auto run = runHost(input, options());
  EXPECT_EQ(run.exitCode, 0U);
  EXPECT_EQ(run.output, testReply);
  EXPECT_EQ(logMessages(run.errors, run.processId), std::vector<std::string>{"Received test message"});
}

// Only a number's syntax counts: one beyond a double is ignored like any
// other member.
TEST_F(HostProcessTest, NumbersOfAnySizeAreIgnored) {
  auto run = runHost(frame(R"({"type":"test","x":1e400})") + frame(R"({"x":[0e400,-0e309],"type":"test"})") +
                         frame(R"({"type":"test","x":)" + std::string(400, '9') + "e-400}"),
                     options());
  EXPECT_EQ(run.exitCode, 0U);
  EXPECT_EQ(run.output, testReply + testReply + testReply);
  EXPECT_EQ(logMessages(run.errors, run.processId), std::vector<std::string>(3, "Received test message"));
}

TEST_F(HostProcessTest, HowTheInputEnds) {
  struct Case {
    const char* name;
    std::string input;
    std::string logged;  // empty: nothing logged
  };
  const std::string tenBytes("\x0a\x00\x00\x00", 4);
  const std::vector<Case> cases = {
      {"nothing at all", "", ""},
      {"at a frame boundary", frameOf(Message{"x", ""}), ""},
      {"right after a header", tenBytes, ""},
      {"inside the header", std::string("\x0a\x00", 2),
       "Failed to read message: error while reading JSON length (already read 2 bytes): unexpected EOF"},
      {"inside the body", tenBytes + "{\"ty",
       "Failed to read message: failed to read json (already read 4 bytes): unexpected EOF"},
      {"a length over the limit", std::string("\xff\xff\xff\xff", 4) + "{}",
       "Failed to read message: message length 4294967295 exceeds the limit of 67108864 bytes"},
      {"a body that is not JSON", frame("{nope}") + frameOf(Message{"test", ""}),
       "Failed to read message: failed to parse json: *"},
      {"a body nested too deep", frame(R"({"type":"test","x":)" + std::string(10'000, '[')) + frameOf(Message{"test", ""}),
       "Failed to read message: failed to parse json: nesting deeper than 10000 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = runHost(c.input, options());
    EXPECT_EQ(run.exitCode, 0U);
    EXPECT_EQ(run.output, "");
    auto messages = logMessages(run.errors, run.processId);
    if (c.logged.empty()) {
      EXPECT_EQ(run.errors, "");
      continue;
    }
    ASSERT_EQ(messages.size(), 1U) << run.errors;
    if (c.logged.ends_with('*')) {
      EXPECT_TRUE(messages[0].starts_with(c.logged.substr(0, c.logged.size() - 1))) << messages[0];
    } else {
      EXPECT_EQ(messages[0], c.logged);
    }
  }
}

TEST_F(HostProcessTest, ABrowserThatClosedTheOutputEndsTheHostWithALogLine) {
  HostOptions closed = options();
  closed.outputClosed = true;
  auto run = runHost(frameOf(Message{"test", ""}) + frameOf(Message{"test", ""}), closed);
  EXPECT_EQ(run.exitCode, 1U);
  auto messages = logMessages(run.errors, run.processId);
  ASSERT_EQ(messages.size(), 2U) << run.errors;
  EXPECT_EQ(messages[0], "Received test message");
  EXPECT_TRUE(messages[1].starts_with("Failed to send message: failed to flush writer: ")) << messages[1];
  EXPECT_TRUE(messages[1].ends_with("; terminating")) << messages[1];
  // The second message is never read.
  EXPECT_EQ(logFile(), run.errors);
}

TEST_F(HostProcessTest, LogFileThatCannotBeOpenedLeavesStandardError) {
  fs::create_directories(dir_ / "zelvora-docbridge.log");
  test_support::ScopedProcessState restore{"APPDATA", "USERPROFILE"};
  std::ofstream(dir_ / "Zelvora") << "a file, not a folder";
  test_support::setEnv("APPDATA", utf8FromPath(dir_));
  auto run = runHost(frameOf(Message{"test", ""}), options());
  EXPECT_EQ(run.output, testReply);
  auto messages = logMessages(run.errors, run.processId);
  ASSERT_EQ(messages.size(), 2U) << run.errors;
  EXPECT_TRUE(messages[0].starts_with("Failed to open log file: failed to open logging file: ")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with("; logging will only be done to stderr")) << messages[0];
  EXPECT_EQ(messages[1], "Received test message");
}

TEST_F(HostProcessTest, TwoHostsAppendToOneLogFile) {
#ifdef _WIN32
  // Wine does not make appends from two processes atomic; on Windows
  // FILE_APPEND_DATA does.
  GTEST_SKIP() << "concurrent appends are checked on POSIX";
#endif
  test_support::HostRun runs[2];
  std::thread second([&] { runs[1] = runHost(frameOf(Message{"test", ""}), options()); });
  runs[0] = runHost(frameOf(Message{"test", ""}), options());
  second.join();
  const std::string log = logFile();
  for (const auto& run : runs) {
    EXPECT_EQ(run.output, testReply);
    EXPECT_NE(log.find("[" + std::to_string(run.processId) + "]"), std::string::npos) << log;
  }
  EXPECT_EQ(log.size(), runs[0].errors.size() + runs[1].errors.size());
}

// Old log lines, `size` bytes in all.
std::string oldLogLines(std::size_t size) {
  std::string text(size, 'o');
  for (std::size_t i = 99; i < text.size(); i += 100) text[i] = '\n';
  return text;
}

constexpr std::size_t rotationLimit = 4 * 1024 * 1024;

TEST_F(HostProcessTest, ALogOverFourMebibytesIsRotatedAtStartUp) {
  struct Case {
    std::size_t size;
    bool rotates;
  };
  for (const Case& c : {Case{rotationLimit, false}, Case{rotationLimit + 1, true}}) {
    SCOPED_TRACE(c.size);
    const std::string old = oldLogLines(c.size);
    std::ofstream(dir_ / "zelvora-docbridge.log", std::ios::binary) << old;
    std::ofstream(dir_ / "zelvora-docbridge.log.1", std::ios::binary) << "older\n";
    auto run = runHost(frameOf(Message{"test", ""}), options());
    EXPECT_EQ(run.output, testReply);
    EXPECT_EQ(logMessages(run.errors, run.processId), std::vector<std::string>{"Received test message"});
    EXPECT_EQ(logFile(), c.rotates ? run.errors : old + run.errors);
    EXPECT_EQ(test_support::readAll(dir_ / "zelvora-docbridge.log.1"), c.rotates ? old : "older\n");
  }
}

// Every host holds its log shared for renaming (FILE_SHARE_DELETE on
// Windows), so a host that stays open keeps no later one from rotating it.
TEST_F(HostProcessTest, ALogThatAnotherHostHoldsOpenIsRotated) {
  const std::string old = oldLogLines(rotationLimit + 1);
  std::ofstream(dir_ / "zelvora-docbridge.log", std::ios::binary) << old;
  auto held = platform::openFile(utf8FromPath(dir_ / "zelvora-docbridge.log"),
                                 platform::OpenFlags::readWrite | platform::OpenFlags::create | platform::OpenFlags::append);
  ASSERT_TRUE(held.has_value()) << held.error().text();
  auto run = runHost(frameOf(Message{"test", ""}), options());
  EXPECT_EQ(run.exitCode, 0U);
  EXPECT_EQ(run.output, testReply);
  EXPECT_EQ(logMessages(run.errors, run.processId), std::vector<std::string>{"Received test message"});
  EXPECT_EQ(test_support::readAll(dir_ / "zelvora-docbridge.log.1"), old);
  EXPECT_EQ(logFile(), run.errors);
}

// A host a browser keeps open, fed its messages in parts while other hosts
// start and end.
class OpenHost {
 public:
  explicit OpenHost(const std::string& folder) {
    auto in = platform::makePipe();
    auto out = platform::makePipe();
    auto err = platform::makePipe();
    if (!in || !out || !err) return;
    const std::string host = platform::programBesideThisOne("zelvora-docbridge").value();
    auto process = platform::startProcess({host, {}, in->read.handle(), out->write.handle(), err->write.handle(), folder});
    if (!process) return;
    process_ = std::move(*process);
    input_ = std::move(in->write);
    output_ = std::move(out->read);
    // Standard error is drained all along, or a full pipe would stop the host.
    errors_ = std::thread([error = std::move(err->read)]() mutable { (void)test_support::drain(std::move(error)); });
  }
  ~OpenHost() { (void)finish(); }
  std::uint32_t id() const { return process_.id(); }

  // Sends `input` and reads the `replyBytes` it is answered with, at the
  // same time: a pipe holds little, under Wine less than the replies.
  void exchange(const std::string& input, std::size_t replyBytes) {
    Status sent;
    std::thread writer([&] { sent = platform::writeAll(input_.handle(), input); });
    std::size_t read = 0;
    char buffer[4096];
    while (read < replyBytes) {
      auto n = platform::readSome(output_.handle(), std::span(buffer, std::min(sizeof buffer, replyBytes - read)));
      if (!n || *n == 0) break;
      read += *n;
    }
    writer.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(read, replyBytes) << "the host ended early";
  }
  // Closes the input as a browser does and waits for the end.
  Result<std::uint32_t> finish() {
    if (!input_.isOpen()) return 0U;
    input_.close();
    auto code = process_.wait();
    if (errors_.joinable()) errors_.join();
    return code;
  }

 private:
  platform::Process process_;
  platform::File input_, output_;
  std::thread errors_;
};

// One host stays open while others start, each finding the log too large
// and rotating it away from under it, the rotated log too (which Windows
// renames nothing over while the open host still writes to it). Both files
// stay bounded, and the open host's lines move to the current log.
TEST_F(HostProcessTest, AHostThatStaysOpenAndLaterHostsKeepBothLogsBounded) {
  constexpr std::size_t recheckInterval = 64 * 1024;
  const fs::path log = dir_ / "zelvora-docbridge.log";
  const fs::path rotated = dir_ / "zelvora-docbridge.log.1";
  // Other hosts' lines, appended until the log is over the limit.
  const auto fillPastTheLimit = [&] {
    const auto size = fs::file_size(log);
    std::ofstream(log, std::ios::binary | std::ios::app) << oldLogLines(rotationLimit + 1 - std::min(size, rotationLimit));
  };
  const auto bounded = [&](const fs::path& file) {
    const auto size = fs::exists(file) ? fs::file_size(file) : 0;
    EXPECT_LE(size, rotationLimit + recheckInterval + 4096) << file;
  };
  // A link the host refuses and logs with a reason of about a kibibyte.
  const std::string bulky = frameOf(Message{"open-ms-link", std::string(1000, 'A') + ":ofe|u|file:///C:/a.docx"});
  const std::size_t refusalBytes = frameOf(Message{"error", "Link is invalid"}).size();
  // Two looks' worth of log lines.
  const std::size_t bulkyCount = 2 * recheckInterval / 1000 + 1;
  std::string bulkyInput;
  for (std::size_t i = 0; i < bulkyCount; ++i) bulkyInput += bulky;

  OpenHost open(utf8FromPath(dir_));
  open.exchange(frameOf(Message{"test", ""}), testReply.size());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Its log is rotated away by a host that starts; the log is filled
    // again and the next start rotates once more, over the rotated log
    // the open host is still writing to.
    fillPastTheLimit();
    auto second = runHost(frameOf(Message{"test", ""}), options());
    EXPECT_EQ(second.output, testReply);
    fillPastTheLimit();
    auto third = runHost(frameOf(Message{"test", ""}), options());
    EXPECT_EQ(third.output, testReply);
    EXPECT_EQ(logMessages(logFile(), third.processId), std::vector<std::string>{"Received test message"});
    bounded(log);
    bounded(rotated);
    // The open host writes on: within two looks its lines are in the log.
    open.exchange(bulkyInput, bulkyCount * refusalBytes);
    EXPECT_NE(logFile().find("[" + std::to_string(open.id()) + "]"), std::string::npos);
    bounded(log);
    bounded(rotated);
  }
  // It also rotates the log itself when its own lines take it past the limit.
  fillPastTheLimit();
  open.exchange(bulkyInput, bulkyCount * refusalBytes);
  bounded(log);
  bounded(rotated);
  auto ended = open.finish();
  EXPECT_TRUE(ended && *ended == 0U);
  // Nothing else is left: a rotated log moved aside went once let go of.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(utf8FromPath(entry.path().filename()));
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"zelvora-docbridge.log", "zelvora-docbridge.log.1"}));
}

TEST_F(HostProcessTest, HostsStartingTogetherRotateOnceAndLoseNoLine) {
#ifdef _WIN32
  GTEST_SKIP() << "concurrent appends are checked on POSIX";
#endif
  const std::string old = oldLogLines(rotationLimit + 1);
  std::ofstream(dir_ / "zelvora-docbridge.log", std::ios::binary) << old;
  constexpr int hosts = 6;
  std::vector<test_support::HostRun> runs(hosts);
  std::vector<std::thread> threads;
  for (auto& run : runs) threads.emplace_back([&] { run = runHost(frameOf(Message{"test", ""}), options()); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(test_support::readAll(dir_ / "zelvora-docbridge.log.1"), old);
  const std::string log = logFile();
  std::size_t logged = 0;
  for (const auto& run : runs) {
    EXPECT_EQ(run.output, testReply);
    EXPECT_NE(log.find(run.errors), std::string::npos) << log;
    logged += run.errors.size();
  }
  EXPECT_EQ(log.size(), logged);
}

// The text before the first colon of an 8 MiB link is quoted in the reason;
// the log gets one line of about a kibibyte for it.
TEST_F(HostProcessTest, AHugeValueAddsOneShortLine) {
  const std::string payload = std::string(8 << 20, 'A') + ":ofe|u|file:///C:/a.docx";
  auto run = runHost(frameOf(Message{"open-ms-link", payload}), options());
  EXPECT_EQ(run.output, frameOf(Message{"error", "Link is invalid"}));
  const std::string reason = "received invalid protocol: " + payload;
  EXPECT_EQ(logMessages(run.errors, run.processId),
            (std::vector<std::string>{"Received open-ms-link message",
                                      "Failed to validate url: " + reason.substr(0, 1024) + "[...]"}));
  EXPECT_LT(logFile().size(), 1200U);
}

class OpenLinkProcessTest : public HostProcessTest {
 protected:
  void SetUp() override {
    HostProcessTest::SetUp();
    fake_ = std::make_unique<test_support::FakePowerShell>(dir_ / "record");
  }
  void TearDown() override {
    fake_.reset();
    HostProcessTest::TearDown();
  }
  // A request for `link` answered "error" with `answer`, the reason logged
  // as `reason`, and neither PowerShell nor a command log started.
  void expectRefusedBeforeAnyStart(const std::string& link, const std::string& answer, const std::string& reason) {
    auto run = runHost(frameOf(Message{"open-ms-link", link}), options());
    EXPECT_EQ(run.output, frameOf(Message{"error", answer}));
    EXPECT_EQ(logMessages(run.errors, run.processId),
              (std::vector<std::string>{"Received open-ms-link message", reason}));
    EXPECT_FALSE(fake_->record().present);
    EXPECT_FALSE(fs::exists(dir_ / "cmd.log"));
  }
  std::unique_ptr<test_support::FakePowerShell> fake_;
};

std::string reply(const std::string& type, const std::string& payload) {
  return frameOf(Message{type, payload});
}

const std::string link = "ms-word:ofe|u|file:///C:/Docs/J\xC3\xBCrgen's report.docx";
const std::string fileUrl = "file:///C:/Docs/J\xC3\xBCrgen's report.docx";

TEST_F(OpenLinkProcessTest, ValidLinkIsOpened) {
  auto run = runHost(frameOf(Message{"open-ms-link", link}), options());
  EXPECT_EQ(run.exitCode, 0U);
  EXPECT_EQ(run.output, reply("success", "Office file opened successfully"));
  EXPECT_EQ(logMessages(run.errors, run.processId),
            (std::vector<std::string>{"Received open-ms-link message", "Successfully handled link"}));
  auto record = fake_->record();
  // PowerShell and Word as installed, never what PATH holds.
  EXPECT_EQ(record.values["self"], test_support::expectedPowerShell());
  ASSERT_EQ(record.args.size(), 1U);
  EXPECT_EQ(test_support::startProcessCommandProblem(record.args[0], test_support::expectedWord(), fileUrl), "");
  EXPECT_FALSE(fs::exists(fake_->plantedScriptRan()));
  EXPECT_TRUE(fs::exists(dir_ / "cmd.log"));
}

TEST_F(OpenLinkProcessTest, InvalidLinkStartsNothing) {
  // A line feed in the link stays inside one escaped log line.
  expectRefusedBeforeAnyStart("file\n[1]forged:x", "Link is invalid",
                              "Failed to validate url: received invalid protocol: file\\n[1]forged");
}

TEST_F(OpenLinkProcessTest, FailedStartIsAnError) {
  fake_->exitWith(1);
  auto run = runHost(frameOf(Message{"open-ms-link", link}), options());
  EXPECT_EQ(run.output, reply("error", "Failed to start application"));
  EXPECT_EQ(logMessages(run.errors, run.processId),
            (std::vector<std::string>{"Received open-ms-link message",
                                      "Failed to start process. Please read cmd.log for more information",
                                      "Failed to start office: exit status 1"}));
}

#ifndef _WIN32
// Under Wine the system's PowerShell is always there; PATH is not asked.
TEST_F(OpenLinkProcessTest, PowerShellThatCannotBeStartedIsAnError) {
  fake_->removeFromPath(dir_);
  auto run = runHost(frameOf(Message{"open-ms-link", link}), options());
  EXPECT_EQ(run.output, reply("error", "Failed to start application"));
  auto messages = logMessages(run.errors, run.processId);
  ASSERT_EQ(messages.size(), 2U) << run.errors;
  EXPECT_EQ(messages[0], "Received open-ms-link message");
  EXPECT_TRUE(messages[1].starts_with("Failed to start office: exec: \"powershell\": executable file not found"))
      << messages[1];
  EXPECT_FALSE(fs::exists(dir_ / "cmd.log"));
}
#else
TEST_F(OpenLinkProcessTest, OfficeWithoutAnAppPathsRegistrationIsAnError) {
  expectRefusedBeforeAnyStart("ms-powerpoint:ofe|u|file:///C:/Docs/deck.pptx", "Failed to start application",
                              "Failed to start office: powerpnt is not installed: no App Paths registration");
}
#endif

#ifndef _WIN32
// A host started with its standard error closed: the log file must not take
// that number (each line would be written twice), and PowerShell, which
// gets standard error when cmd.log cannot be made, gets the null device.
TEST_F(OpenLinkProcessTest, AHostStartedWithoutStandardErrorGivesPowerShellTheNullDevice) {
  test_support::ScopedProcessState restore{"APPDATA", "USERPROFILE"};
  fs::create_directories(dir_ / "cmd.log");
  std::ofstream(dir_ / "Zelvora") << "a file, not a folder";
  test_support::setEnv("APPDATA", utf8FromPath(dir_));
  HostOptions withoutError = options();
  withoutError.startedThrough = {"/bin/sh", "-c", "exec \"$0\" 2>&-"};
  auto run = runHost(frameOf(Message{"open-ms-link", link}), withoutError);
  EXPECT_EQ(run.exitCode, 0U);
  EXPECT_EQ(run.output, reply("success", "Office file opened successfully"));
  EXPECT_EQ(run.errors, "");
  auto messages = logMessages(logFile(), run.processId);
  ASSERT_EQ(messages.size(), 3U) << logFile();
  EXPECT_EQ(messages[0], "Received open-ms-link message");
  EXPECT_TRUE(messages[1].starts_with("Failed to create log file for command: ")) << messages[1];
  EXPECT_EQ(messages[2], "Successfully handled link");
  auto record = fake_->record();
  EXPECT_EQ(record.values["fd1"], "/dev/null");
  EXPECT_EQ(record.values["fd2"], "/dev/null");
}
#endif

TEST_F(OpenLinkProcessTest, SlowStartTimesOutAndTheNextMessageWaitsForTheReply) {
  fake_->sleepMs(6000);
  auto before = std::chrono::steady_clock::now();
  auto run = runHost(frameOf(Message{"open-ms-link", link}) + frameOf(Message{"test", ""}), options());
  auto took = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(run.output, reply("timeout", "The timeout was reached while waiting for termination") + testReply);
  EXPECT_EQ(logMessages(run.errors, run.processId),
            (std::vector<std::string>{"Received open-ms-link message",
                                      "Reached timeout for command, assume command is running fine",
                                      "Received test message"}));
  // About two seconds, and the host ended long before the command: the
  // command never held the host's output open.
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::milliseconds(5500));
  EXPECT_FALSE(fs::exists(dir_ / "record.done"));
  EXPECT_TRUE(fake_->waitUntilDone());
}

// A folder to open and a file to show in its folder. On Linux the host starts
// the shell's stand-in (docbridge-shell, on PATH) detached, with the action
// and the Windows path; under Wine it makes the shell's own calls, which show
// a local file and cannot reach a network path. PowerShell is never started.
struct ShellCase {
  const char* name;
  std::string type;
  std::string fileUrl;
  std::string reply;  // "success" or "error", with its payload below
  std::string payload;
  std::vector<std::string> log;  // after "Received TYPE message"; a line ending in "…" is a beginning
  std::vector<std::string> standInArgs = {};  // Linux: what the stand-in got, or nothing when it never ran
  int standInExit = 0;
};

class ShellProcessTest : public OpenLinkProcessTest {
 protected:
  void expectHandled(const ShellCase& c) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "record");
    fake_->exitWith(c.standInExit);
    auto run = runHost(frameOf(Message{c.type, c.fileUrl}), options());
    EXPECT_EQ(run.exitCode, 0U);
    EXPECT_EQ(run.output, reply(c.reply, c.payload)) << run.errors;
    auto messages = logMessages(run.errors, run.processId);
    ASSERT_EQ(messages.size(), c.log.size() + 1) << run.errors;
    EXPECT_EQ(messages[0], "Received " + c.type + " message");
    for (std::size_t i = 0; i < c.log.size(); ++i) {
      if (c.log[i].ends_with("\xE2\x80\xA6")) {
        const std::string beginning = c.log[i].substr(0, c.log[i].size() - 3);
        EXPECT_TRUE(messages[i + 1].starts_with(beginning)) << messages[i + 1];
      } else {
        EXPECT_EQ(messages[i + 1], c.log[i]);
      }
    }
    EXPECT_FALSE(fs::exists(dir_ / "cmd.log"));
    const auto record = fake_->record();
#ifdef _WIN32
    EXPECT_FALSE(record.present);
#else
    EXPECT_EQ(record.present, !c.standInArgs.empty());
    if (!record.present) return;
    EXPECT_EQ(record.args, c.standInArgs);
    EXPECT_EQ(record.values.at("self"), utf8FromPath(test_support::fakePowerShellDir() / "docbridge-shell"));
    // Detached: a session of its own, the null device for input.
    EXPECT_NE(record.values.at("session"), std::to_string(getsid(0)));
    EXPECT_EQ(record.values.at("fd0"), "/dev/null");
#endif
  }
};

#ifndef _WIN32
TEST_F(ShellProcessTest, TheStandInIsToldWhatTheShellWouldShow) {
  const std::vector<ShellCase> cases = {
      {"a folder on a share", "open-folder", "file://fs01/share/Q3%20Plan/", "success", "Folder opened successfully",
       {"Successfully handled link"}, {"open-folder", "\\\\fs01\\share\\Q3 Plan\\"}},
      {"a local file to show", "show-in-folder", "file:///C:/Docs/J%C3%BCrgen's report.docx", "success",
       "File shown in its folder", {"Successfully handled link"},
       {"show-in-folder", "C:\\Docs\\J\xC3\xBCrgen's report.docx"}},
      {"a program is only shown", "show-in-folder", "file://fs01/share/tool.exe", "success", "File shown in its folder",
       {"Successfully handled link"}, {"show-in-folder", "\\\\fs01\\share\\tool.exe"}},
      {"a folder's URL to show", "show-in-folder", "file://fs01/share/Projects/", "error", "Link is invalid",
       {"Failed to validate url: URL of a file to show must not end with \"/\" or \"\\\""}},
      {"a path that climbs", "open-folder", "file://fs01/share/%2E%2E/%2E%2E/evil/", "error", "Link is invalid",
       {"Failed to validate url: file path is not allowed: a segment is \"..\""}},
      {"a stand-in that fails", "open-folder", "file://fs01/share/", "error", "Failed to start application",
       {"Failed to start the shell: docbridge-shell exited with status 3"}, {"open-folder", "\\\\fs01\\share\\"}, 3},
  };
  for (const ShellCase& c : cases) expectHandled(c);
}

TEST_F(ShellProcessTest, AShellStandInMissingFromPathIsAStartFailure) {
  fake_->removeFromPath(dir_);
  expectHandled({"no stand-in", "open-folder", "file://fs01/share/", "error", "Failed to start application",
                 {"Failed to start the shell: exec: \"docbridge-shell\": executable file not found in PATH"}});
}
#else
// Paths Wine's shell cannot parse, so that no explorer window opens (it would
// outlive the test): the errors are the shell's own calls'.
TEST_F(ShellProcessTest, TheShellsOwnCallsAreMade) {
  std::string missing = "file:///" + utf8FromPath(dir_ / "not there.txt");
  std::ranges::replace(missing, '\\', '/');
  missing.replace(missing.find(' '), 1, "%20");
  const std::vector<ShellCase> cases = {
      {"a local file that is not there", "show-in-folder", missing, "error", "Failed to start application",
       {"Failed to start the shell: SHParseDisplayName: \xE2\x80\xA6"}},
      {"a network path Wine cannot parse", "show-in-folder", "file://fs01.invalid/share/a.txt", "error",
       "Failed to start application", {"Failed to start the shell: SHParseDisplayName: \xE2\x80\xA6"}},
      {"a folder's URL to show", "show-in-folder", "file://fs01/share/Projects/", "error", "Link is invalid",
       {"Failed to validate url: URL of a file to show must not end with \"/\" or \"\\\""}},
  };
  for (const ShellCase& c : cases) expectHandled(c);
}
#endif

#ifdef _WIN32
// Browsers and what starts them may run the host inside a job object. One
// that forbids breakaway refuses a detached start outright; one that allows
// it kills what is left in it when the host has gone.
class JobProcessTest : public OpenLinkProcessTest {
 protected:
  enum class Breakaway { forbidden, allowed };
  HostOptions insideJob(Breakaway breakaway) const {
    HostOptions inside = options();
    inside.startedThrough = {platform::programBesideThisOne("job_runner").value()};
    if (breakaway == Breakaway::allowed) inside.startedThrough.push_back("--breakaway-ok");
    return inside;
  }
};

TEST_F(JobProcessTest, LinksOpenInsideAJobThatForbidsBreakaway) {
  auto run = runHost(frameOf(Message{"open-ms-link", link}), insideJob(Breakaway::forbidden));
  EXPECT_EQ(run.exitCode, 0U) << run.errors;
  EXPECT_EQ(run.output, reply("success", "Office file opened successfully")) << run.errors;
  auto record = fake_->record();
  ASSERT_EQ(record.args.size(), 1U);
  EXPECT_EQ(test_support::startProcessCommandProblem(record.args[0], test_support::expectedWord(), fileUrl), "");
}

TEST_F(JobProcessTest, ALaunchBreaksAwayAndOutlivesTheJob) {
  fake_->sleepMs(4000);
  auto run = runHost(frameOf(Message{"open-ms-link", link}), insideJob(Breakaway::allowed));
  EXPECT_EQ(run.output, reply("timeout", "The timeout was reached while waiting for termination")) << run.errors;
  // The host and its job have ended; the stand-in runs on to its end.
  EXPECT_FALSE(fs::exists(dir_ / "record.done"));
  EXPECT_TRUE(fake_->waitUntilDone());
}

// What the breakaway is for: a launch that stays in such a job ends with it.
TEST_F(JobProcessTest, ALaunchThatStaysInTheJobEndsWithIt) {
  fake_->sleepMs(4000);
  auto run = runHost(frameOf(Message{"open-ms-link", link}), insideJob(Breakaway::forbidden));
  EXPECT_EQ(run.output, reply("timeout", "The timeout was reached while waiting for termination")) << run.errors;
  EXPECT_FALSE(test_support::waitForFile(dir_ / "record.done", std::chrono::seconds(6)));
}
#endif

}  // namespace
}  // namespace docbridge
