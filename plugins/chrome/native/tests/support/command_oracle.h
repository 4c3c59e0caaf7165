// Checks a launch the way the other side reads it, independently of how the
// host built it: the PowerShell command text through PowerShell's reading of
// words and single-quoted literals, the argument list and the command line
// through the Windows command-line rules. Each check gives "" when all is
// well and otherwise says what is wrong, for tests and fuzz targets alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/powershell_literal.h"
#include "support/windows_command_line.h"

namespace docbridge::test_support {

// "" when `line` splits into exactly `expected` (the program name first).
inline std::string commandLineProblem(std::string_view line, const std::vector<std::string>& expected) {
  const std::vector<std::string> split = splitWindowsCommandLine(line);
  if (split == expected) return "";
  std::string problem = "command line " + std::string(line) + " splits into " + std::to_string(split.size()) + " parts:";
  for (const std::string& part : split) problem += " [" + part + "]";
  return problem;
}

// "" when PowerShell, given `commandText`, runs Start-Process for
// `executable` (a bare name or a full path, which may hold spaces and
// parentheses) and the application then gets exactly `fileUrl` as its one
// argument, with nothing else in the text.
inline std::string startProcessCommandProblem(std::string_view commandText, std::string_view executable,
                                              std::string_view fileUrl) {
  const std::optional<std::vector<PowerShellToken>> tokens = scanPowerShellTokens(commandText);
  if (!tokens) return "not plain words and closed literals: " + std::string(commandText);
  const std::vector<PowerShellToken> expectedHead = {bareWord("Start-Process"), bareWord("-FilePath"),
                                                     literal(std::string(executable)), bareWord("-ArgumentList")};
  if (tokens->size() != 5 || !std::equal(expectedHead.begin(), expectedHead.end(), tokens->begin()) ||
      (*tokens)[4].kind != PowerShellToken::Kind::literal) {
    return "not Start-Process -FilePath '" + std::string(executable) + "' -ArgumentList '...': " +
           std::string(commandText);
  }
  // Start-Process puts the argument list as it is after the program's path,
  // which Windows quotes (a path holds no double quote).
  return commandLineProblem("\"" + std::string(executable) + "\" " + (*tokens)[4].text,
                            {std::string(executable), std::string(fileUrl)});
}

}  // namespace docbridge::test_support
