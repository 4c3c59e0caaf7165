#include "launch_command.h"

#include <array>
#include <cstddef>

namespace docbridge {
namespace {

struct KindExecutable {
  std::string_view officeApplication;
  std::string_view executable;
};

constexpr std::array<KindExecutable, 3> executableForKind = {{
    {"word", "winword"},
    {"excel", "excel"},
    {"powerpoint", "powerpnt"},
}};

// Byte length of the PowerShell single-quote character starting `text`, or 0:
// ' or the UTF-8 forms of U+2018..U+201B (E2 80 98..9B).
std::size_t singleQuoteLength(std::string_view text) {
  if (text.starts_with('\'')) return 1;
  if (text.size() < 3) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  return (byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0x98 && byte(2) <= 0x9B) ? 3 : 0;
}

}  // namespace

std::optional<std::string_view> officeToApp(std::string_view officeApplication) {
  for (const KindExecutable& entry : executableForKind) {
    if (entry.officeApplication == officeApplication) return entry.executable;
  }
  return std::nullopt;
}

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

Result<std::string> powerShellCommandText(std::string_view executable, std::string_view fileUrl) {
  if (executable.contains('\0')) return fail("executable name contains a NUL byte, which a command line cannot carry");
  if (fileUrl.contains('\0')) return fail("file url contains a NUL byte, which a command line cannot carry");
  std::string text = "Start-Process -FilePath ";
  text += quotePowerShellLiteral(executable);
  text += " -ArgumentList ";
  text += quotePowerShellLiteral(quoteWindowsArgument(fileUrl));
  return text;
}

std::string windowsCommandLine(std::string_view programPath, std::string_view commandText) {
  std::string line = "\"";
  line += programPath;
  line += "\" ";
  line += quoteWindowsArgument(commandText);
  return line;
}

Result<platform::StartRequest> open(std::string_view officeApplication, std::string_view input) {
  auto executable = officeToApp(officeApplication);
  if (!executable) return fail("no application for \"" + std::string(officeApplication) + "\"");
  auto commandText = powerShellCommandText(*executable, input);
  if (!commandText) return fail(commandText.error());
  // By full path, so a file planted in the current folder never runs.
  auto program = platform::findInPath("powershell");
  if (!program) return fail(program.error());
  platform::StartRequest request;
  request.program = std::move(*program);
  request.arguments = {std::move(*commandText)};
  request.detached = true;
  return request;
}

}  // namespace docbridge
