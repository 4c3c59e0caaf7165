#include "launch_command.h"

#include <cstddef>

#include "windows_command_line.h"

namespace docbridge {
namespace {

// Byte length of the PowerShell single-quote character starting `text`, or 0:
// ' or the UTF-8 forms of U+2018..U+201B (E2 80 98..9B).
std::size_t singleQuoteLength(std::string_view text) {
  if (text.starts_with('\'')) return 1;
  if (text.size() < 3) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  return (byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0x98 && byte(2) <= 0x9B) ? 3 : 0;
}

}  // namespace

std::string quotePowerShellLiteral(std::string_view text) {
  std::string literal = "'";
  while (!text.empty()) {
    const std::size_t quoteLength = singleQuoteLength(text);
    const std::size_t length = quoteLength > 0 ? quoteLength : 1;
    // PowerShell reads two quote characters in a row as one literal character.
    if (quoteLength > 0) literal += text.substr(0, length);
    literal += text.substr(0, length);
    text.remove_prefix(length);
  }
  literal += '\'';
  return literal;
}

std::string powerShellCommandText(std::string_view program, std::string_view fileUrl) {
  std::string text = "Start-Process -FilePath ";
  text += quotePowerShellLiteral(program);
  text += " -ArgumentList ";
  text += quotePowerShellLiteral(platform::quoteWindowsArgument(fileUrl));
  return text;
}

}  // namespace docbridge
