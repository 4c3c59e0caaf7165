#include "windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/command_oracle.h"
#include "support/hostile_urls.h"

namespace docbridge {
namespace {

using Args = std::vector<std::string>;
using test_support::commandLineProblem;

const std::string powerShellPath = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

TEST(WindowsCommandLine, EveryArgumentComesBackUnchanged) {
  for (const std::string& arg : test_support::hostileFileUrls) {
    SCOPED_TRACE("argument: " + arg);
    const Args args{arg, "second", arg};
    EXPECT_EQ(commandLineProblem(platform::windowsCommandLine(powerShellPath, args),
                                 {powerShellPath, arg, "second", arg}),
              "");
  }
}

TEST(WindowsCommandLine, ProgramAloneAndEmptyArguments) {
  EXPECT_EQ(platform::windowsCommandLine("C:\\p.exe", Args{}), "\"C:\\p.exe\"");
  EXPECT_EQ(platform::windowsCommandLine("C:\\p.exe", Args{"", "a"}), "\"C:\\p.exe\" \"\" \"a\"");
}

// The splitter the checks rely on must itself agree with the documented
// parsing examples of the Microsoft C runtime, or the round trips prove nothing.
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
    EXPECT_EQ(commandLineProblem(line, args), "");
  }
}

}  // namespace
}  // namespace docbridge
