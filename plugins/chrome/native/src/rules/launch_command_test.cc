#include "launch_command.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ascii.h"
#include "office_application.h"
#include "support/command_oracle.h"
#include "support/hostile_urls.h"

namespace docbridge {
namespace {

using test_support::startProcessCommandProblem;

const std::string clickToRunWord = R"(C:\Program Files (x86)\Microsoft Office\root\Office16\WINWORD.EXE)";

// What findOfficeProgram may give: bare names on Linux, registered full paths
// on Windows, which may hold spaces, parentheses and quotes of both kinds.
const std::vector<std::string> programs = {
    "winword",
    "excel",
    "powerpnt",
    clickToRunWord,
    R"(C:\Users\O'Brien\AppData\Local\Office 365\EXCEL.EXE)",
    "C:\\Users\\Zo\xE2\x80\x99" "e $(calc)\\POWERPNT.EXE",
    R"(\\server\office;share\WINWORD.EXE)",
};

TEST(PowerShellCommandText, ProgramAndFileUrlComeBackUnchanged) {
  for (const std::string& program : programs) {
    for (const std::string& url : test_support::hostileFileUrls) {
      SCOPED_TRACE("program: " + program + ", file url: " + url);
      EXPECT_EQ(startProcessCommandProblem(powerShellCommandText(program, url), program, url), "");
    }
  }
}

TEST(PowerShellCommandText, ReadsAsIntended) {
  EXPECT_EQ(powerShellCommandText("excel", "file:///C:/It's \xE2\x80\x98q\xE2\x80\x99.xlsx"),
            "Start-Process -FilePath 'excel' -ArgumentList "
            "'\"file:///C:/It''s \xE2\x80\x98\xE2\x80\x98q\xE2\x80\x99\xE2\x80\x99.xlsx\"'");
  // The path is one -FilePath value: a literal only, with no command-line
  // quotes inside it, which Start-Process would take as part of the name.
  EXPECT_EQ(powerShellCommandText(clickToRunWord, "file:///C:/a.docx"),
            "Start-Process -FilePath '" + clickToRunWord + "' -ArgumentList '\"file:///C:/a.docx\"'");
}

// Office's executables as Microsoft names them ("Command-line switches for
// Microsoft Office products": winword.exe, excel.exe, powerpnt.exe,
// https://support.microsoft.com/office/command-line-switches-for-microsoft-office-products-079164cd-4ef5-4178-b235-441737deb3a6);
// Windows compares the names ignoring case.
TEST(OfficeExecutables, NamesOfficesDocumentedExecutables) {
  const std::pair<OfficeApplication, std::string_view> documented[] = {
      {OfficeApplication::word, "WINWORD.EXE"},
      {OfficeApplication::excel, "EXCEL.EXE"},
      {OfficeApplication::powerpoint, "POWERPNT.EXE"},
  };
  for (const auto& [application, executable] : documented) {
    EXPECT_TRUE(equalsIgnoringAsciiCase(std::string(executableName(application)) + ".exe", executable)) << executable;
  }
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
  const std::vector<std::pair<std::string, bool>> pathCases = {
      {"Start-Process -FilePath '" + clickToRunWord + R"(' -ArgumentList '"file:///C:/a b.docx"')", true},
      {"Start-Process -FilePath '\"" + clickToRunWord + R"("' -ArgumentList '"file:///C:/a b.docx"')", false},
      {"Start-Process -FilePath " + clickToRunWord + R"( -ArgumentList '"file:///C:/a b.docx"')", false},
      {R"(Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a b.docx"')", false},
  };
  for (const auto& [text, good] : pathCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(startProcessCommandProblem(text, clickToRunWord, url).empty(), good);
  }
}

}  // namespace
}  // namespace docbridge
