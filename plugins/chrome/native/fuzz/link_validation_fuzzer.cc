// Link validation on arbitrary bytes, with what a validated link turns into
// checked inside the target: the PowerShell command text built for it, read
// as PowerShell reads single-quoted strings and split by the Windows
// command-line rules, gives back exactly the file URL as one argument, and
// PowerShell itself gets that text as one argument of the command line it is
// started with. The same round trip is checked for the raw input used as a
// file URL, so the quoting sees every byte sequence, not only those that pass
// validation; and, once, for every URL of the tests' hostile list. Every
// refusal carries a code, and its text begins with the code's. An Office
// link's extension counts in any letter case: the link in lower case is the
// same link. The raw input is also planned as an Office link, a folder to
// open and a file to show, with and without a policy. For every link the
// host accepts, its one reading of the file URL is the path an independent
// model of Windows' conversion derives (tests/support/windows_url_model.h),
// so the server every decision was made on is the server Windows signs in
// to; that path never climbs (no "." or ".." segment however often its
// escapes are decoded, no empty one but the last, no "/"), holds no control
// character nor a character Windows keeps out of names, and is UTF-8; a plan
// that shows one gives the shell exactly that path, and under a policy only
// for a listed server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "file_server_policy.h"
#include "file_location.h"
#include "fuzz_check.h"
#include "launch_command.h"
#include "link_plan.h"
#include "link_refusal.h"
#include "link_validation.h"
#include "utf8.h"
#include "support/command_oracle.h"
#include "support/hostile_urls.h"
#include "support/windows_url_model.h"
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

// Every refusal carries a code, and its text begins with the code's.
void checkRefusal(const docbridge::Error& error) {
  const auto code = docbridge::linkRefusalOf(error);
  FUZZ_CHECK(code.has_value());
  FUZZ_CHECK(error.text().starts_with(docbridge::linkRefusals[static_cast<std::size_t>(*code)].text));
}

// The one reading of a file URL: a refusal with a code, or a path Windows
// reads the same way, on the server the reading names.
void checkReading(std::string_view fileUrl) {
  const auto location = docbridge::readFileUrl(fileUrl);
  if (!location) {
    checkRefusal(location.error());
    return;
  }
  const std::string& path = location->windowsPath;
  FUZZ_CHECK(fileUrl.starts_with("file://"));
  FUZZ_CHECK(!hasDotSegmentAfterDecoding(fileUrl));
  FUZZ_CHECK(docbridge::firstUtf8Fault(path) == docbridge::Utf8Fault::none);
  FUZZ_CHECK(!path.contains('/'));

  const auto modelled = docbridge::test_support::modelledWindowsPath(fileUrl);
  FUZZ_CHECK(modelled && modelled->path == path);
  const bool share = location->form == docbridge::FileLocation::Form::share;
  FUZZ_CHECK(modelled->server.has_value() == share);
  if (share) {
    FUZZ_CHECK(docbridge::asciiLowered(*modelled->server) == location->server);
    FUZZ_CHECK(!location->server.empty() && location->server.find_first_of("\\/%:") == std::string::npos);
    FUZZ_CHECK(location->hostName == location->server.substr(0, location->server.find('@')));
  }

  std::string_view rest = path;
  if (share) {
    rest.remove_prefix(2 + modelled->server->size() + 1);
    FUZZ_CHECK(!rest.empty() && !rest.starts_with('\\'));  // a share
  } else {
    FUZZ_CHECK(rest.size() >= 3 && docbridge::asciiLower(rest[0]) >= 'a' && docbridge::asciiLower(rest[0]) <= 'z' &&
               rest.substr(1, 2) == ":\\");
    rest.remove_prefix(3);
  }
  constexpr std::string_view forbidden = "<>:\"|?*";
  for (std::size_t start = 0;;) {
    const std::size_t end = rest.find('\\', start);
    const std::string_view segment = rest.substr(start, end == std::string_view::npos ? end : end - start);
    FUZZ_CHECK(segment != "." && segment != "..");
    FUZZ_CHECK(!segment.empty() || end == std::string_view::npos);
    for (char c : segment) FUZZ_CHECK(!forbidden.contains(c) && !docbridge::isAsciiControl(c));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// A link's plan of each kind: refused with a code, or acted on at the path
// and server the one reading gives, and under a policy only for a listed
// server or a drive.
void checkPlans(std::string_view input) {
  using docbridge::FileServerPolicy;
  using docbridge::LinkKind;
  const FileServerPolicy none{};
  const FileServerPolicy listed{FileServerPolicy::State::listed, {"fs01", "files.corp.example"}, ""};
  for (const LinkKind kind : {LinkKind::office, LinkKind::folder, LinkKind::showInFolder}) {
    for (const FileServerPolicy* policy : {&none, &listed}) {
      const docbridge::LinkPlan plan = docbridge::planLink(input, [&] { return *policy; }, kind);
      FUZZ_CHECK(plan.accepted() != plan.refusal.has_value());
      FUZZ_CHECK(plan.open.has_value() == (plan.accepted() && kind == LinkKind::office));
      if (!plan.accepted()) continue;
      const std::string_view fileUrl = plan.open ? std::string_view(plan.open->fileUrl) : input;
      const auto location = docbridge::readFileUrl(fileUrl);
      FUZZ_CHECK(location && location->windowsPath == plan.location->windowsPath);
      const auto modelled = docbridge::test_support::modelledWindowsPath(fileUrl);
      FUZZ_CHECK(modelled && modelled->path == plan.location->windowsPath);
      FUZZ_CHECK(plan.server().has_value() == modelled->server.has_value());
      if (plan.shell) {
        FUZZ_CHECK(input.ends_with('/') == (kind == LinkKind::folder));
        FUZZ_CHECK(plan.shell->path == plan.location->windowsPath);
      }
      if (policy == &listed && plan.server()) FUZZ_CHECK(*plan.server() == "fs01" || *plan.server() == "files.corp.example");
    }
  }
}

bool checkHostileUrls() {
  for (const std::string& url : docbridge::test_support::hostileFileUrls) {
    checkCommandRoundTrip(OfficeApplication::word, url);
    checkReading(url);
    checkPlans(url);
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
    FUZZ_CHECK(docbridge::readFileUrl(link->fileUrl).has_value());
    const auto lowered = docbridge::validateMsLink(docbridge::asciiLowered(std::string(input)));
    FUZZ_CHECK(lowered && lowered->officeApplication == link->officeApplication);
  } else {
    FUZZ_CHECK(!link.error().text().empty());
    checkRefusal(link.error());
  }
  checkReading(input);
  checkPlans(input);

  static constexpr OfficeApplication applications[3] = {OfficeApplication::word, OfficeApplication::excel,
                                                        OfficeApplication::powerpoint};
  checkCommandRoundTrip(applications[size % 3], input);
  return 0;
}
