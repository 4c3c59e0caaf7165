// The client tool, started the way a person starts it: what it sends, what it
// prints and its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "paths.h"
#include "support/command_oracle.h"
#include "support/fake_powershell_record.h"
#include "support/host_process.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

class ClientProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::makeScratchDir();
    fake_ = std::make_unique<test_support::FakePowerShell>(dir_ / "record");
  }
  void TearDown() override {
    fake_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // The client, run in the scratch folder (where the host puts its log).
  test_support::HostRun client(const std::vector<std::string>& args) const {
    return test_support::runProgram(platform::programBesideThisOne("docbridge-client").value(), args, "",
                                    {utf8FromPath(dir_)});
  }
  // The stand-in PowerShell as a host: it reads nothing and answers nothing.
  static std::string silentHost() {
    return utf8FromPath(test_support::fakePowerShellDir() /
                        ("powershell" + std::string(platform::executableSuffix)));
  }

  fs::path dir_;
  std::unique_ptr<test_support::FakePowerShell> fake_;
};

const std::string testSent = R"(-> {"type":"test","payload":""})" "\n";
const std::string testAnswered = R"(<- {"type":"success","payload":"v1"})" "\n";

TEST_F(ClientProcessTest, EachFormOfAMessageIsSentAsWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"TYPE", {"test"}, testSent + testAnswered + "host exited with status 0 after 1 reply\n"},
      {"TYPE=PAYLOAD, split at the first =",
       {"open-ms-link=ms-word:ofe|u|file:///C:/a=b.docx?x=1"},
       R"(-> {"type":"open-ms-link","payload":"ms-word:ofe|u|file:///C:/a=b.docx?x=1"})" "\n"
       R"(<- {"type":"error","payload":"Link is invalid"})" "\n"
       "host exited with status 0 after 1 reply\n"},
      // Sent unchanged: encoded again it would lose the letter case and the
      // null, and as a TYPE it would be ignored.
      {"json:BODY", {R"(json:{"TYPE":"test","payload":null})"},
       R"(-> {"TYPE":"test","payload":null})" "\n" + testAnswered + "host exited with status 0 after 1 reply\n"},
      {"a type the host ignores", {"Test", "test"},
       R"(-> {"type":"Test","payload":""})" "\n" + testSent + testAnswered +
           "host exited with status 0 after 1 reply\n"},
      {"after --, one that starts with - too", {"test", "--", "--help", "-x=1"},
       testSent + R"(-> {"type":"--help","payload":""})" "\n" R"(-> {"type":"-x","payload":"1"})" "\n" +
           testAnswered + "host exited with status 0 after 1 reply\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = client(c.args);
    EXPECT_EQ(run.exitCode, 0U) << run.errors;
    EXPECT_EQ(run.output, c.printed) << run.errors;
  }
}

TEST_F(ClientProcessTest, APayloadReachesTheLaunchByteForByte) {
  const std::string fileUrl = "file:///C:/Docs/a=b J\xC3\xBCrgen's report.docx";
  auto run = client({"open-ms-link=ms-word:ofe|u|" + fileUrl});
  EXPECT_EQ(run.exitCode, 0U) << run.errors;
  EXPECT_NE(run.output.find(R"(<- {"type":"success","payload":"Office file opened successfully"})"),
            std::string::npos)
      << run.output << run.errors;
  auto record = fake_->record();
  ASSERT_EQ(record.args.size(), 1U);
  EXPECT_EQ(test_support::startProcessCommandProblem(record.args[0], test_support::expectedWord(), fileUrl), "");
}

TEST_F(ClientProcessTest, ExitStatusSaysWhetherTheHostAnswered) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::uint32_t exitCode;
    std::string lastLine;  // of the output; empty: no output at all
  };
  const std::string host = platform::programBesideThisOne("zelvora-docbridge").value();
  const std::string missing = utf8FromPath(dir_ / "missing-host");
  const std::vector<Case> cases = {
      {"every answer given", {"x", "test"}, 0, "host exited with status 0 after 1 reply"},
      {"--host PATH without --", {"--host", host, "test"}, 0, "host exited with status 0 after 1 reply"},
      {"--host PATH --", {"--host", host, "--", "test"}, 0, "host exited with status 0 after 1 reply"},
      {"a type the host ignores needs no answer", {"--host", silentHost(), "x"}, 0,
       "host exited with status 0 after 0 replies"},
      {"fewer answers than messages answered", {"--host", silentHost(), "test"}, 1,
       "host exited with status 0 after 0 replies"},
      // Nothing was sent, so nothing is shown as sent.
      {"a host that cannot start", {"--host", missing, "test"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = client(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
    if (c.lastLine.empty()) {
      EXPECT_EQ(run.output, "");
      continue;
    }
    EXPECT_TRUE(run.output.ends_with("\n" + c.lastLine + "\n") || run.output == c.lastLine + "\n")
        << run.output;
  }
}

TEST_F(ClientProcessTest, CommandLinesItDoesNotUnderstand) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::uint32_t exitCode;
    std::string firstError;  // the first line on standard error; empty: none
  };
  const std::vector<Case> cases = {
      {"no message", {}, 2, "docbridge-client: no message to send"},
      {"only a host", {"--host", silentHost()}, 2, "docbridge-client: no message to send"},
      {"--host without its program", {"--host"}, 2, "docbridge-client: --host needs a value"},
      {"a message that starts with - before --", {"-x", "test"}, 2, "docbridge-client: unknown option \"-x\""},
      {"--help", {"test", "--help"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = client(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    // Nothing is sent; the usage goes to standard output only when asked for.
    EXPECT_EQ(run.output.starts_with("usage: docbridge-client"), c.firstError.empty()) << run.output;
    EXPECT_EQ(run.errors.substr(0, run.errors.find_first_of("\r\n")), c.firstError) << run.errors;
  }
  EXPECT_FALSE(fake_->record().present);  // no host was started
}

TEST_F(ClientProcessTest, HostArgumentsEndWithDoubleDash) {
  fake_->exitWith(3);
  auto run = client({"--host", silentHost(), "one", "two", "--", "x"});
  EXPECT_EQ(run.exitCode, 1U) << run.output;
  EXPECT_TRUE(run.output.ends_with("host exited with status 3 after 0 replies\n")) << run.output;
  EXPECT_EQ(fake_->record().args, (std::vector<std::string>{"one", "two"}));
  // As Chrome passes them on Windows: arguments that look like options.
  run = client({"--host", silentHost(), "chrome-extension://x/", "--parent-window=0", "--", "x"});
  EXPECT_EQ(fake_->record().args, (std::vector<std::string>{"chrome-extension://x/", "--parent-window=0"}));
}

}  // namespace
}  // namespace docbridge
