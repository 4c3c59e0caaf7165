#include "report.h"

#include <gtest/gtest.h>

namespace docbridge::doctor {
namespace {

// The JSON report keeps its members in order, writes each code's text and
// escapes bytes that are not UTF-8 as it escapes controls; both reports end
// with the file server policy, told once in the same words.
TEST(ReportTest, JsonReportInItsDocumentedForm) {
  BrowserReport report;
  report.browser = Browser::edge;
  report.verdict = BrowserReport::Verdict::broken;
  report.manifest = "/m\xFF.json";
  report.findings = {finding(Code::hostMissing, "gone")};
  FileServerPolicy policy;
  policy.state = FileServerPolicy::State::listed;
  policy.allowedServers = {"fs01", "fs\x1B" "02"};
  EXPECT_EQ(jsonReport({report}, policy),
            "{\"browsers\":[{\"browser\":\"edge\",\"status\":\"broken\",\"manifest\":\"/m\\\\xFF.json\","
            "\"findings\":[{\"severity\":\"error\",\"code\":\"host-missing\",\"message\":\"gone\"}]}],"
            "\"fileServerPolicy\":\"only these file servers: fs01 fs\\\\x1B02\"}\n");
  EXPECT_EQ(exitStatus({report}), 1);
  EXPECT_EQ(humanReport({report}, policy),
            "edge: broken\n  error (host-missing): gone\nfile server policy: only these file servers: fs01 fs\\x1B02\n");
}

}  // namespace
}  // namespace docbridge::doctor
