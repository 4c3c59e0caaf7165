// Link validation on arbitrary bytes, with what a validated link turns into
// checked inside the target: the PowerShell command text built for it, read
// as PowerShell reads single-quoted strings and split by the Windows
// command-line rules, gives back exactly the file URL as one argument, and
// PowerShell itself gets that text as one argument of the command line it is
// started with. The same round trip is checked for the raw input used as a
// file URL, so the quoting sees every byte sequence, not only those that pass
// validation; and, once, for every URL of the tests' hostile list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "fuzz_check.h"
#include "launch_command.h"
#include "link_validation.h"
#include "support/command_oracle.h"
#include "support/hostile_urls.h"
#include "windows_command_line.h"

namespace {

using docbridge::OfficeApplication;

const std::string powerShellPath = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

// Where Click-to-Run Office registers Word: spaces and parentheses.
const std::string registeredWord = "C:\\Program Files (x86)\\Microsoft Office\\root\\Office16\\WINWORD.EXE";

// The bare name as on Linux, and a registered full path as on Windows.
void checkCommandRoundTrip(OfficeApplication application, std::string_view fileUrl) {
  for (const std::string_view program : {docbridge::executableName(application), std::string_view(registeredWord)}) {
    const std::string text = docbridge::powerShellCommandText(program, fileUrl);
    FUZZ_CHECK(docbridge::test_support::startProcessCommandProblem(text, program, fileUrl).empty());
    const std::vector<std::string> arguments{text};
    FUZZ_CHECK(docbridge::test_support::commandLineProblem(
                   docbridge::platform::windowsCommandLine(powerShellPath, arguments), {powerShellPath, text})
                   .empty());
  }
}

bool checkHostileUrls() {
  for (const std::string& url : docbridge::test_support::hostileFileUrls) checkCommandRoundTrip(OfficeApplication::word, url);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool hostileUrlsChecked = checkHostileUrls();
  (void)hostileUrlsChecked;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const auto link = docbridge::validateMsLink(input);
  if (link) {
    FUZZ_CHECK(input.ends_with(link->fileUrl));
    FUZZ_CHECK(link->fileUrl.starts_with("file://"));
    FUZZ_CHECK(!link->fileUrl.contains('?') && !link->fileUrl.contains('#'));
    for (char c : link->fileUrl) FUZZ_CHECK(c != '"' && !docbridge::isAsciiControl(c));
    checkCommandRoundTrip(link->officeApplication, link->fileUrl);
  } else {
    FUZZ_CHECK(!link.error().text().empty());
    FUZZ_CHECK(link.error().cause() == nullptr);
  }

  static constexpr OfficeApplication applications[3] = {OfficeApplication::word, OfficeApplication::excel,
                                                        OfficeApplication::powerpoint};
  checkCommandRoundTrip(applications[size % 3], input);
  return 0;
}
