#include "open_link_handler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framing.h"
#include "link_explanation.h"
#include "link_plan.h"
#include "plan_link_handler.h"
#include "server_standing.h"
#include "support/fake_streams.h"
#include "support/fake_powershell_record.h"
#include "support/fixed_clock.h"
#include "support/link_cases.h"
#include "support/scratch_dir.h"
#include "support/wine_stand_ins.h"

namespace docbridge {
namespace {

using test_support::ChunkSource;
using test_support::StringSink;

struct Handled {
  std::vector<std::string> logLines;  // without the time stamp
  Message reply;
  int policyReads = 0;
  std::vector<platform::ShellRequest> shellCalls;
};

using Handler = void (*)(Session&, const Message&);

// The request of each kind, and the plan request that asks about it.
struct KindRequests {
  std::string_view type;
  Handler handler;
  std::string_view planType;
  Handler planHandler;
};
KindRequests requestsFor(LinkKind kind) {
  switch (kind) {
    case LinkKind::office: return {messageType::openMsLink, handleOpenMsLinkMsg, messageType::planLink, handlePlanLinkMsg};
    case LinkKind::folder:
      return {messageType::openFolder, handleOpenFolderMsg, messageType::planFolder, handlePlanFolderMsg};
    case LinkKind::showInFolder:
      return {messageType::showInFolder, handleShowInFolderMsg, messageType::planShow, handlePlanShowMsg};
  }
  return {};
}

// The shell's calls are recorded; each starts the stand-in, which succeeds,
// or fails writing `shellFailure` when there is one.
Handled handle(const std::string& link, const FileServerPolicy& policy, Handler handler = handleOpenMsLinkMsg,
               std::string_view type = messageType::openMsLink,
               const std::optional<std::string>& shellFailure = std::nullopt) {
  test_support::ScopedProcessState restore{"DOCBRIDGE_FAKE_PS_EXIT", "DOCBRIDGE_FAKE_PS_OUTPUT"};
  test_support::setEnv("DOCBRIDGE_FAKE_PS_EXIT", shellFailure ? "1" : "0");
  test_support::setEnv("DOCBRIDGE_FAKE_PS_OUTPUT", shellFailure.value_or(""));
  ChunkSource input({});
  BufferedReader reader(input);
  StringSink output;
  BufferedWriter writer(output);
  StringSink errors;
  Logger logger(errors, "[1]", test_support::fixedTime);
  Handled handled;
  Session session{reader, writer, logger,
                  [&] {
                    ++handled.policyReads;
                    return policy;
                  },
                  mapServerZone,
                  [&](const platform::ShellRequest& request) -> Result<platform::StartRequest> {
                    handled.shellCalls.push_back(request);
                    platform::StartRequest start;
                    start.program = test_support::standInPath();
                    return start;
                  }};
  session.launchWaitLimit = std::chrono::minutes(2);
  handler(session, Message{std::string(type), link});

  std::size_t start = 0;
  while (start < errors.data.size()) {
    const std::size_t end = errors.data.find('\n', start);
    std::string line = errors.data.substr(start, end - start);
    if (line.starts_with(test_support::fixedStamp)) line.erase(0, test_support::fixedStamp.size());
    handled.logLines.push_back(line);
    start = end + 1;
  }
  ChunkSource replies({output.data});
  BufferedReader replyReader(replies);
  handled.reply = ReadMessage(replyReader).value();
  return handled;
}

// PATH holds only an empty folder: on Linux no PowerShell is found, so no
// accepted link starts anything.
class OpenLinkHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::setEnv("PATH", utf8FromPath(emptyFolder_));
#ifdef _WIN32
    // The launcher starts the prefix's own PowerShell by its full path: the
    // stand-in goes there first, under the tests' shared lock, so that no
    // test copies over a PowerShell this one is running.
    test_support::installStandIns();
#endif
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(emptyFolder_, ignored);
  }

 private:
  test_support::ScopedProcessState saved_{"PATH"};
  std::filesystem::path emptyFolder_ = test_support::makeScratchDir();
};

// The handler's decision on each link, with the policy it is given: the file
// server refusal, which on Linux the machine never gives (no policy there),
// included. An accepted link may fail to start (no PowerShell on PATH here),
// which is never told as a refusal.
TEST_F(OpenLinkHandlerTest, DecidesByThePlanWithTheGivenPolicy) {
  for (const auto& c : test_support::linkCases()) {
    SCOPED_TRACE(c.name);
    const KindRequests requests = requestsFor(c.kind);
    const Handled handled = handle(c.link, c.policy, requests.handler, requests.type);
    const std::string received = "Received " + std::string(requests.type) + " message";
    ASSERT_FALSE(handled.logLines.empty());
    EXPECT_EQ(handled.logLines.front(), received);
    std::vector<std::string> expected = {received};
    if (!c.unreadablePolicy.empty()) {
      expected.push_back("Cannot read the file host policy, only local files are allowed: " + c.unreadablePolicy);
    }
    // The plan the handler walks carries the refusal's code beside its text.
    const LinkPlan plan = planLink(c.link, [&] { return c.policy; }, c.kind);
    EXPECT_EQ(plan.refusal ? std::optional(plan.refusal->code) : std::nullopt, c.code);
    if (!c.refusal.empty()) {
      expected.push_back("Failed to validate url: " + c.refusal);
      EXPECT_EQ(handled.logLines, expected);
      EXPECT_EQ(handled.reply, (Message{"error", "Link is invalid"}));
    } else if (c.kind != LinkKind::office) {
      // The shell is asked once, for the path, and its success answered.
      expected.push_back("Successfully handled link");
      EXPECT_EQ(handled.logLines, expected);
      const bool folder = c.kind == LinkKind::folder;
      EXPECT_EQ(handled.reply,
                (Message{"success", folder ? "Folder opened successfully" : "File shown in its folder"}));
      const auto action = folder ? platform::ShellAction::openFolder : platform::ShellAction::showInFolder;
      const std::vector<platform::ShellRequest> asked{{action, c.shellPath}};
      EXPECT_EQ(handled.shellCalls, asked);
    } else {
      ASSERT_GT(handled.logLines.size(), expected.size());
      EXPECT_EQ(std::vector<std::string>(handled.logLines.begin(), handled.logLines.begin() + expected.size()),
                expected);
      for (const auto& line : handled.logLines) EXPECT_FALSE(line.starts_with("Failed to validate url:")) << line;
      EXPECT_NE(handled.reply.Payload, "Link is invalid");
    }
    // Nothing asks the shell but a folder or a file to show that was accepted.
    if (c.kind == LinkKind::office || !c.refusal.empty()) {
      EXPECT_TRUE(handled.shellCalls.empty());
    }
    // The policy is read once for a link whose file URL names a server, and
    // only then.
    EXPECT_LE(handled.policyReads, 1);
  }
}

// A shell that fails is a start failure, told as the launch's: never a refusal.
TEST_F(OpenLinkHandlerTest, AShellThatFailsIsAStartFailure) {
  struct Case {
    std::string link;
    Handler handler;
    std::string_view type;
  };
  for (const Case& c : {Case{"file://srv/share/Projects/", handleOpenFolderMsg, messageType::openFolder},
                        Case{"file://srv/share/a.txt", handleShowInFolderMsg, messageType::showInFolder}}) {
    SCOPED_TRACE(c.link);
    const Handled handled =
        handle(c.link, {}, c.handler, c.type, "SHParseDisplayName: the network \n path was not found");
    EXPECT_EQ(handled.logLines, (std::vector<std::string>{"Received " + std::string(c.type) + " message",
                                                          "Failed to start the shell: err:SHParseDisplayName: the "
                                                          "network \\n path was not found"}));
    EXPECT_EQ(handled.reply, (Message{"error", "Failed to start application"}));
    EXPECT_EQ(handled.shellCalls.size(), 1U);
  }
}

// `doctor --link` tells what the handler does: for every link of the table
// the same verdict, and the same log lines, byte for byte.
TEST_F(OpenLinkHandlerTest, DoctorTellsTheSameStory) {
  for (const auto& c : test_support::linkCases()) {
    SCOPED_TRACE(c.name);
    const KindRequests requests = requestsFor(c.kind);
    const Handled handled = handle(c.link, c.policy, requests.handler, requests.type);
    const doctor::LinkVerdict told = doctor::explainLink(c.link, c.kind, [&] { return c.policy; });
    EXPECT_EQ(told.accepted, handled.reply.Payload != "Link is invalid");
    EXPECT_EQ(told.accepted, c.refusal.empty());
    std::vector<std::string> toldLog;
    for (const auto& line : told.lines) {
      if (line.starts_with("log: ")) toldLog.push_back(line.substr(5));
    }
    // The handler's lines after "Received ... message", up to the launch's
    // own.
    std::vector<std::string> handlerLog(handled.logLines.begin() + 1, handled.logLines.end());
    if (!told.accepted) {
      EXPECT_EQ(toldLog, handlerLog);
      EXPECT_EQ(std::ranges::count(told.lines, std::string("refused")), 1);
      ASSERT_TRUE(c.code.has_value());
      EXPECT_EQ(std::ranges::count(told.lines, "reason: " + std::string(linkRefusalWord(*c.code))), 1);
    } else if (handled.reply.Payload == "Failed to start application") {
      // No PowerShell or Office here: both tell the same start failure.
      EXPECT_EQ(toldLog, handlerLog);
    } else {
      // Started (a stand-in Office registered in a Wine prefix): the plan's
      // lines come first in both.
      ASSERT_GE(handlerLog.size(), toldLog.size());
      EXPECT_EQ(toldLog, std::vector<std::string>(handlerLog.begin(), handlerLog.begin() + toldLog.size()));
    }
    if (told.accepted) {
      EXPECT_EQ(std::ranges::count(told.lines, std::string("accepted")), 1);
    }
    // The shell's call the handler made, in the shell's own words.
    if (told.accepted && c.kind != LinkKind::office) {
      ASSERT_EQ(handled.shellCalls.size(), 1U);
      EXPECT_EQ(std::ranges::count(told.lines, "shell: " + platform::shellCallText(handled.shellCalls.front())), 1);
    }
  }
}

// The extension asks for the plan of a link the host refused: plan-link
// answers the verdict and code of the plan the handler walks, starts
// nothing, and logs only that it was asked.
TEST_F(OpenLinkHandlerTest, PlanLinkAnswersThePlanWithoutActing) {
  for (const auto& c : test_support::linkCases()) {
    SCOPED_TRACE(c.name);
    const KindRequests requests = requestsFor(c.kind);
    const Handled planned = handle(c.link, c.policy, requests.planHandler, requests.planType);
    EXPECT_EQ(planned.logLines, std::vector<std::string>{"Received " + std::string(requests.planType) + " message"});
    EXPECT_TRUE(planned.shellCalls.empty());
    EXPECT_EQ(planned.reply.Type, "link-plan");
    nlohmann::json payload = nlohmann::json::parse(planned.reply.Payload);
    const LinkPlan plan = planLink(c.link, [&] { return c.policy; }, c.kind);
    // The policy and the server, once the link's file URL was read.
    EXPECT_EQ(payload.contains("policy"), plan.policy.has_value());
    if (plan.policy) {
      EXPECT_EQ(payload.at("policy"), c.policy.state != FileServerPolicy::State::absent);
    }
    EXPECT_EQ(payload.contains("server"), plan.server().has_value());
    if (const std::optional<std::string> server = plan.server()) {
      EXPECT_EQ(payload.at("server"), *server);
      // No zones on this system: a server is the intranet by its name alone,
      // a single ASCII label.
      const bool policy = c.policy.state != FileServerPolicy::State::absent;
      const bool singleLabel = plan.location->serverKind == ServerKind::hostName && !server->contains('.');
      EXPECT_EQ(payload.at("needsConsent"), !policy && !singleLabel);
    }
    for (const char* member : {"policy", "server", "intranet", "needsConsent"}) payload.erase(member);
    if (c.code) {
      EXPECT_EQ(payload, (nlohmann::json{{"verdict", "refused"}, {"code", linkRefusalWord(*c.code)}}));
    } else if (c.kind != LinkKind::office) {
      EXPECT_EQ(payload, (nlohmann::json{{"verdict", "open"}, {"path", c.shellPath}}));
    } else {
      ASSERT_TRUE(plan.open.has_value());
      EXPECT_EQ(payload, (nlohmann::json{{"verdict", "open"},
                                         {"application", applicationName(plan.open->officeApplication)},
                                         {"path", plan.location->windowsPath}}));
    }
  }
  // The wire form, member for member.
  const auto payloadOf = [](const std::string& link, const FileServerPolicy& policy, LinkKind kind = LinkKind::office) {
    const KindRequests requests = requestsFor(kind);
    return handle(link, policy, requests.planHandler, requests.planType).reply.Payload;
  };
  EXPECT_EQ(payloadOf("ms-word:ofe|u|file:///C:/a.docx?v=1", {}), R"({"verdict":"refused","code":"query-not-allowed"})");
  EXPECT_EQ(payloadOf("ms-word:ofe|u|file:///C:/a.docx", {}),
            R"({"verdict":"open","application":"word","path":"C:\\a.docx","policy":false})");
  EXPECT_EQ(payloadOf("ms-excel:ofe|u|file://FS01/s/a.xlsx", {}),
            R"({"verdict":"open","application":"excel","path":"\\\\FS01\\s\\a.xlsx","policy":false,"server":"fs01",)"
            R"("intranet":true,"needsConsent":false})");
  EXPECT_EQ(payloadOf("ms-word:ofe|u|file://attacker.example/s/a.docx", {}),
            R"({"verdict":"open","application":"word","path":"\\\\attacker.example\\s\\a.docx","policy":false,)"
            R"("server":"attacker.example","intranet":false,"needsConsent":true})");
  // A name outside ASCII: never the intranet, named in one spelling.
  EXPECT_EQ(payloadOf("ms-word:ofe|u|file://B%C3%BCcher/s/a.docx", {}),
            R"({"verdict":"open","application":"word","path":"\\\\B)" "\xC3\xBC" R"(cher\\s\\a.docx","policy":false,)"
            R"("server":"b)" "\xC3\xBC" R"(cher","intranet":false,"needsConsent":true})");
  EXPECT_EQ(payloadOf("ms-word:ofe|u|file://attacker.example/s/a.docx", {FileServerPolicy::State::listed, {"fs01"}, ""}),
            R"({"verdict":"refused","code":"file-server-not-allowed","policy":true,"server":"attacker.example",)"
            R"("needsConsent":false})");
  EXPECT_EQ(payloadOf("file://fs01/share/Q3%20plan/", {}, LinkKind::folder),
            R"({"verdict":"open","path":"\\\\fs01\\share\\Q3 plan\\","policy":false,"server":"fs01","intranet":true,)"
            R"("needsConsent":false})");
  EXPECT_EQ(payloadOf("file:///C:/Docs/a.txt", {}, LinkKind::showInFolder),
            R"({"verdict":"open","path":"C:\\Docs\\a.txt","policy":false})");
  EXPECT_EQ(payloadOf("file:///C:/Docs/a.txt", {}, LinkKind::folder), R"({"verdict":"refused","code":"not-a-folder"})");
}

}  // namespace
}  // namespace docbridge
