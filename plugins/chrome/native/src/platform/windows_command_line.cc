#include "windows_command_line.h"

namespace docbridge::platform {

std::string quoteWindowsArgument(std::string_view arg) {
  std::string quoted = "\"";
  std::size_t pendingBackslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++pendingBackslashes;
      continue;
    }
    if (c == '"') {
      // 2n+1 backslashes before a quote read back as n backslashes and a literal quote.
      quoted.append(2 * pendingBackslashes + 1, '\\');
    } else {
      quoted.append(pendingBackslashes, '\\');  // not before a quote: taken literally
    }
    pendingBackslashes = 0;
    quoted += c;
  }
  // Doubled so that the closing quote is not escaped.
  quoted.append(2 * pendingBackslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string windowsCommandLine(std::string_view program, std::span<const std::string> arguments) {
  std::string line = "\"";
  line += program;
  line += '"';
  for (const std::string& arg : arguments) {
    line += ' ';
    line += quoteWindowsArgument(arg);
  }
  return line;
}

}  // namespace docbridge::platform
