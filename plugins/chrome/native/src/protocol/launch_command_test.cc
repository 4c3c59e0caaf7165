#include "launch_command.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/command_oracle.h"
#include "support/hostile_urls.h"

namespace docbridge {
namespace {

using test_support::startProcessCommandProblem;

TEST(PowerShellCommandText, FileUrlComesBackAsTheOnlyArgumentOfTheStartedApplication) {
  for (const OfficeExecutable& office : officeToApp) {
    for (const std::string& url : test_support::hostileFileUrls) {
      SCOPED_TRACE("file url: " + url);
      EXPECT_EQ(startProcessCommandProblem(powerShellCommandText(office.application, url), office.executable, url), "");
    }
  }
}

TEST(PowerShellCommandText, ReadsAsIntended) {
  EXPECT_EQ(powerShellCommandText(OfficeApplication::excel, "file:///C:/It's \xE2\x80\x98q\xE2\x80\x99.xlsx"),
            "Start-Process -FilePath 'excel' -ArgumentList "
            "'\"file:///C:/It''s \xE2\x80\x98\xE2\x80\x98q\xE2\x80\x99\xE2\x80\x99.xlsx\"'");
}

TEST(OfficeToApp, NamesTheRegisteredExecutableOfEachApplication) {
  EXPECT_EQ(executableName(OfficeApplication::word), "winword");
  EXPECT_EQ(executableName(OfficeApplication::excel), "excel");
  EXPECT_EQ(executableName(OfficeApplication::powerpoint), "powerpnt");
}

// The oracle itself must catch what it is there to catch, or the checks
// above prove nothing.
TEST(StartProcessCommandOracle, CatchesCommandsThatDoNotReadAsIntended) {
  const std::string url = "file:///C:/a b.docx";
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a b.docx"')", true},
      {R"(Start-Process -FilePath 'winword' -ArgumentList 'file:///C:/a b.docx')", false},  // two arguments
      {R"(Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a b.docx"';calc)", false},
      {R"(Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a b.docx"' ;calc)", false},
      {R"(Start-Process -FilePath 'excel' -ArgumentList '"file:///C:/a b.docx"')", false},
      {R"(Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a b.docx")", false},  // not closed
      {R"(Start-Process -FilePath winword -ArgumentList '"file:///C:/a b.docx"')", false},
  };
  for (const auto& [text, good] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(startProcessCommandProblem(text, "winword", url).empty(), good);
  }
}

}  // namespace
}  // namespace docbridge
