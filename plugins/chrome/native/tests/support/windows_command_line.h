// Reads a Windows command line back into arguments the way CommandLineToArgvW
// and the Microsoft C runtime (2008 and later) do. Written independently of the
// host's quoting so that tests and fuzz targets can check it round-trips.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace docbridge::test_support {

namespace windows_command_line_detail {

inline bool isArgumentSeparator(char c) { return c == ' ' || c == '\t'; }

// The program name has simpler rules: up to the next quote when it starts
// with one, else up to the first space or tab; backslashes are plain text.
inline std::string readProgramName(std::string_view line, std::size_t& pos) {
  std::string name;
  if (pos < line.size() && line[pos] == '"') {
    ++pos;
    while (pos < line.size() && line[pos] != '"') name += line[pos++];
    if (pos < line.size()) ++pos;  // the closing quote
  } else {
    while (pos < line.size() && !isArgumentSeparator(line[pos])) name += line[pos++];
  }
  return name;
}

inline std::string readArgument(std::string_view line, std::size_t& pos) {
  std::string arg;
  bool inQuotes = false;
  while (pos < line.size()) {
    const char c = line[pos];
    if (c == '\\') {
      std::size_t backslashes = 0;
      while (pos < line.size() && line[pos] == '\\') {
        ++backslashes;
        ++pos;
      }
      if (pos < line.size() && line[pos] == '"') {
        // 2n backslashes + quote: n backslashes, the quote is syntax.
        // 2n+1 backslashes + quote: n backslashes and a literal quote.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++pos;
        }
      } else {
        arg.append(backslashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (inQuotes && pos + 1 < line.size() && line[pos + 1] == '"') {
        arg += '"';  // "" inside quotes: a literal quote, still inside quotes
        pos += 2;
      } else {
        inQuotes = !inQuotes;
        ++pos;
      }
      continue;
    }
    if (!inQuotes && isArgumentSeparator(c)) break;
    arg += c;
    ++pos;
  }
  return arg;
}

}  // namespace windows_command_line_detail

inline std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
  using namespace windows_command_line_detail;
  std::vector<std::string> args;
  std::size_t pos = 0;
  args.push_back(readProgramName(line, pos));
  while (true) {
    while (pos < line.size() && isArgumentSeparator(line[pos])) ++pos;
    if (pos >= line.size()) break;
    args.push_back(readArgument(line, pos));
  }
  return args;
}

}  // namespace docbridge::test_support
