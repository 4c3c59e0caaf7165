#include "report.h"

#include <gtest/gtest.h>

namespace docbridge::doctor {
namespace {

// The JSON report keeps its members in order, writes each code's text and
// escapes bytes that are not UTF-8 as it escapes controls.
TEST(ReportTest, JsonReportInItsDocumentedForm) {
  BrowserReport report;
  report.browser = Browser::edge;
  report.verdict = BrowserReport::Verdict::broken;
  report.manifest = "/m\xFF.json";
  report.findings = {finding(Code::hostMissing, "gone")};
  EXPECT_EQ(jsonReport({report}),
            "{\"browsers\":[{\"browser\":\"edge\",\"status\":\"broken\",\"manifest\":\"/m\\\\xFF.json\","
            "\"findings\":[{\"severity\":\"error\",\"code\":\"host-missing\",\"message\":\"gone\"}]}]}\n");
  EXPECT_EQ(exitStatus({report}), 1);
  EXPECT_EQ(humanReport({report}), "edge: broken\n  error (host-missing): gone\n");
}

}  // namespace
}  // namespace docbridge::doctor
