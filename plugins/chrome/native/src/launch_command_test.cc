#include "launch_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/powershell_literal.h"
#include "support/windows_command_line.h"

namespace docbridge {
namespace {

using test_support::bareWord;
using test_support::literal;
using test_support::PowerShellToken;
using test_support::scanPowerShellTokens;
using test_support::splitWindowsCommandLine;

using Args = std::vector<std::string>;

const std::string powerShellPath = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

// Each must reach the application unchanged as one argument, with nothing run.
const std::vector<std::string> hostileFileUrls = {
    "file:///C:/Docs/report.docx",
    "file:///C:/My Docs/a\tb  c.docx",
    "file:///C:/a;calc;.docx",
    "file:///C:/$(calc)/$env:USERNAME/${x}.docx",
    "file:///C:/`calc`/a``.docx",
    "file:///C:/';calc;'.docx",
    "file:///C:/'';calc;''.docx",
    "file:///C:/\"; calc; \".docx",
    "file:///C:/a&b|c(d)e{f}g%h%@i,j<k>l!m^n.docx",
    "file:///C:/--%/-ArgumentList/.docx",
    // Typographic single quotes, which PowerShell also ends a literal with, alone and in pairs.
    "file:///C:/\xE2\x80\x98;calc;\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B.docx",
    "file:///C:/\xE2\x80\x99\xE2\x80\x98'\xE2\x80\x9B.docx",
    // Typographic double quotes, which PowerShell reads as double quotes.
    "file:///C:/\xE2\x80\x9C$(calc)\xE2\x80\x9D\xE2\x80\x9E.docx",
    "file:///C:/\xC3\x9C\x62\x65rsicht/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82/\xE6\x96\x87\xE4\xBB\xB6.xlsx",
    // Backslash runs before a quote, before a space and at the very end.
    "file:///C:/a\\\"b.docx",
    "file:///C:/a\\\\\"b\\\\\\\".docx",
    "file:///C:/a\\\\ b.docx",
    "file:///C:/dir\\",
    "file:///C:/dir\\\\\\",
    "\\\"",
    "\"",
    "''",
    "",
    "file:///C:/line\nbreak\r\n.docx",
};

TEST(PowerShellCommandText, FileUrlComesBackAsTheOnlyArgumentOfTheStartedApplication) {
  for (const std::string& url : hostileFileUrls) {
    SCOPED_TRACE("file url: " + url);
    const Result<std::string> commandText = powerShellCommandText("winword", url);
    ASSERT_TRUE(commandText.has_value()) << commandText.error().text();

    // PowerShell must see exactly the cmdlet, its two parameters and two literals.
    const std::optional<std::vector<PowerShellToken>> tokens = scanPowerShellTokens(*commandText);
    ASSERT_TRUE(tokens.has_value()) << "not plain words and closed literals: " << *commandText;
    ASSERT_EQ(tokens->size(), 5u) << *commandText;
    EXPECT_EQ((*tokens)[0], bareWord("Start-Process"));
    EXPECT_EQ((*tokens)[1], bareWord("-FilePath"));
    EXPECT_EQ((*tokens)[2], literal("winword"));
    EXPECT_EQ((*tokens)[3], bareWord("-ArgumentList"));
    ASSERT_EQ((*tokens)[4].kind, PowerShellToken::Kind::literal);

    // Start-Process puts the argument list after the program name as it is.
    const std::string applicationCommandLine = "winword " + (*tokens)[4].text;
    EXPECT_EQ(splitWindowsCommandLine(applicationCommandLine), (Args{"winword", url}));

    // PowerShell itself must receive the command text as one argument.
    EXPECT_EQ(splitWindowsCommandLine(windowsCommandLine(powerShellPath, *commandText)),
              (Args{powerShellPath, *commandText}));
  }
}

TEST(PowerShellCommandText, RefusesNulBytesWhichNoCommandLineCanCarry) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"winword", std::string("file:///C:/a\0b.docx", 19)},
      {"winword", std::string("\0", 1)},
      {std::string("win\0word", 8), "file:///C:/a.docx"},
  };
  for (const auto& [executable, url] : cases) {
    SCOPED_TRACE("executable: " + executable + ", file url: " + url);
    const Result<std::string> commandText = powerShellCommandText(executable, url);
    ASSERT_FALSE(commandText.has_value()) << *commandText;
    EXPECT_TRUE(commandText.error().text().contains("NUL byte")) << commandText.error().text();
  }
}

TEST(OfficeToApp, MapsEachApplicationKindToItsRegisteredExecutable) {
  const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases = {
      {"word", "winword"},  {"excel", "excel"},       {"powerpoint", "powerpnt"},
      {"Word", std::nullopt}, {"winword", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [kind, executable] : cases) {
    SCOPED_TRACE("kind: " + kind);
    EXPECT_EQ(officeToApp(kind), executable);
  }
}

// The splitter used above must itself agree with the documented parsing
// examples of the Microsoft C runtime, or the round trips prove nothing.
TEST(SplitWindowsCommandLine, AgreesWithTheDocumentedParsingExamples) {
  const std::vector<std::pair<std::string, Args>> cases = {
      {R"(p "abc" d e)", {"p", "abc", "d", "e"}},
      {R"(p a\\b d"e f"g h)", {"p", R"(a\\b)", "de fg", "h"}},
      {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
      {R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
      {R"("C:\Program Files\p.exe" "" x)", {R"(C:\Program Files\p.exe)", "", "x"}},
  };
  for (const auto& [line, args] : cases) {
    SCOPED_TRACE("command line: " + line);
    EXPECT_EQ(splitWindowsCommandLine(line), args);
  }
}

}  // namespace
}  // namespace docbridge
