// Link validation on arbitrary bytes, with what a validated link turns into
// checked inside the target: the PowerShell command text built for it, read
// as PowerShell reads single-quoted strings and split by the Windows
// command-line rules, gives back exactly the file URL as one argument, and
// PowerShell itself gets that text as one argument of the command line it is
// started with. The same round trip is checked for the raw input used as a
// file URL, so the quoting sees every byte sequence, not only those that pass
// validation; and, once, for every URL of the tests' hostile list. The path
// rule of the file-server policy reads every validated file URL too: it
// accepts, or refuses with a reason and a code of its own; and a path it
// accepts keeps no dot segment however its escapes are decoded. Every
// refusal of validation carries a code, and its text begins with the code's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "file_server_policy.h"
#include "fuzz_check.h"
#include "launch_command.h"
#include "link_refusal.h"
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

// What a resolver that decodes escapes first would see as segments.
bool hasDotSegmentAfterDecoding(std::string_view fileUrl) {
  std::string segment;
  for (std::size_t i = 0; i <= fileUrl.size(); ++i) {
    char c = i < fileUrl.size() ? fileUrl[i] : '/';
    if (c == '%' && i + 2 < fileUrl.size() && docbridge::isAsciiHexDigit(fileUrl[i + 1]) &&
        docbridge::isAsciiHexDigit(fileUrl[i + 2])) {
      c = static_cast<char>(docbridge::hexDigitValue(fileUrl[i + 1]) * 16 + docbridge::hexDigitValue(fileUrl[i + 2]));
      i += 2;
    }
    if (c == '/' || c == '\\') {
      if (segment == "." || segment == "..") return true;
      segment.clear();
    } else {
      segment.push_back(c);
    }
  }
  return false;
}

void checkPathRule(std::string_view fileUrl) {
  const docbridge::Status path = docbridge::checkFileUrlPath(fileUrl);
  if (path) {
    FUZZ_CHECK(!hasDotSegmentAfterDecoding(fileUrl));
  } else {
    FUZZ_CHECK(path.error().text().starts_with("file path is not allowed by policy: "));
    const auto code = docbridge::linkRefusalOf(path.error());
    FUZZ_CHECK(code && docbridge::linkRefusalWord(*code).starts_with("path-"));
  }
}

bool checkHostileUrls() {
  for (const std::string& url : docbridge::test_support::hostileFileUrls) {
    checkCommandRoundTrip(OfficeApplication::word, url);
    checkPathRule(url);
  }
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
    checkPathRule(link->fileUrl);
  } else {
    FUZZ_CHECK(!link.error().text().empty());
    const auto code = docbridge::linkRefusalOf(link.error());
    FUZZ_CHECK(code.has_value());
    FUZZ_CHECK(link.error().text().starts_with(docbridge::linkRefusals[static_cast<std::size_t>(*code)].text));
  }

  static constexpr OfficeApplication applications[3] = {OfficeApplication::word, OfficeApplication::excel,
                                                        OfficeApplication::powerpoint};
  checkCommandRoundTrip(applications[size % 3], input);
  return 0;
}
