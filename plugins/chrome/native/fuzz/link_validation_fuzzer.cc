// Link validation on arbitrary bytes, with what a validated link turns into
// checked inside the target: the PowerShell command text built for it, read
// as PowerShell reads single-quoted strings and split by the Windows
// command-line rules, gives back exactly the file URL as one argument, and the
// executable is one of winword, excel and powerpnt. The same round trip is
// checked for the raw input used as a file URL, so the quoting sees every
// byte sequence, not only those that pass validation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "launch_command.h"
#include "link_validation.h"
#include "support/powershell_literal.h"
#include "support/windows_command_line.h"

namespace {

using docbridge::test_support::PowerShellToken;
using docbridge::test_support::scanPowerShellTokens;
using docbridge::test_support::splitWindowsCommandLine;

const std::string powerShellPath = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

void checkCommandRoundTrip(std::string_view executable, std::string_view fileUrl) {
  const auto text = docbridge::powerShellCommandText(executable, fileUrl);
  if (fileUrl.contains('\0')) {
    // No command line can carry it: refused, never cut short.
    FUZZ_CHECK(!text.has_value());
    return;
  }
  FUZZ_CHECK(text.has_value());

  // PowerShell sees the cmdlet, its two parameters and two literals, nothing else.
  const auto tokens = scanPowerShellTokens(*text);
  FUZZ_CHECK(tokens.has_value());
  FUZZ_CHECK(tokens->size() == 5);
  FUZZ_CHECK((*tokens)[0] == docbridge::test_support::bareWord("Start-Process"));
  FUZZ_CHECK((*tokens)[1] == docbridge::test_support::bareWord("-FilePath"));
  FUZZ_CHECK((*tokens)[2] == docbridge::test_support::literal(std::string(executable)));
  FUZZ_CHECK((*tokens)[3] == docbridge::test_support::bareWord("-ArgumentList"));
  FUZZ_CHECK((*tokens)[4].kind == PowerShellToken::Kind::literal);

  // Start-Process puts the argument list after the program name as it is.
  const auto args = splitWindowsCommandLine(std::string(executable) + " " + (*tokens)[4].text);
  FUZZ_CHECK(args.size() == 2);
  FUZZ_CHECK(args[0] == executable);
  FUZZ_CHECK(args[1] == fileUrl);

  // And PowerShell itself gets the command text as its one argument.
  const auto outer = splitWindowsCommandLine(docbridge::windowsCommandLine(powerShellPath, *text));
  FUZZ_CHECK(outer.size() == 2);
  FUZZ_CHECK(outer[0] == powerShellPath);
  FUZZ_CHECK(outer[1] == *text);
}

bool isOfficeExecutable(std::string_view name) { return name == "winword" || name == "excel" || name == "powerpnt"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const auto link = docbridge::validateMsLink(input);
  if (link) {
    FUZZ_CHECK(input.ends_with(link->fileUrl));
    FUZZ_CHECK(link->fileUrl.starts_with("file://"));
    FUZZ_CHECK(!link->fileUrl.contains('?') && !link->fileUrl.contains('#'));
    const auto executable = docbridge::officeToApp(link->officeApplication);
    FUZZ_CHECK(executable.has_value());
    FUZZ_CHECK(isOfficeExecutable(*executable));
    checkCommandRoundTrip(*executable, link->fileUrl);
  } else {
    FUZZ_CHECK(!link.error().text().empty());
    FUZZ_CHECK(link.error().cause() == nullptr);
  }

  static constexpr std::string_view executables[3] = {"winword", "excel", "powerpnt"};
  checkCommandRoundTrip(executables[size % 3], input);
  return 0;
}
