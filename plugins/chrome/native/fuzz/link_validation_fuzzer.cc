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
// An Office link's extension counts in any letter case: the link in lower
// case is the same link. The raw input is also planned as a folder to open
// and a file to show, with and without a policy, and turned into a Windows
// path: a path is made only of the plain forms and never leaves the server
// the URL names (no "." or ".." segment, no empty one but the last, no "/"),
// holds no control character nor a character Windows keeps out of names, and
// is UTF-8; a plan that shows one gives the shell exactly that path, and
// under a policy only for a listed server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "file_server_policy.h"
#include "file_url_path.h"
#include "fuzz_check.h"
#include "launch_command.h"
#include "link_plan.h"
#include "link_refusal.h"
#include "link_validation.h"
#include "utf8.h"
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

// Every refusal carries a code, and its text begins with the code's.
void checkRefusal(const docbridge::Error& error) {
  const auto code = docbridge::linkRefusalOf(error);
  FUZZ_CHECK(code.has_value());
  FUZZ_CHECK(error.text().starts_with(docbridge::linkRefusals[static_cast<std::size_t>(*code)].text));
}

void checkWindowsPath(std::string_view fileUrl) {
  using docbridge::LinkRefusal;
  const auto path = docbridge::windowsPathOfFileUrl(fileUrl);
  if (!path) {
    checkRefusal(path.error());
    const auto code = docbridge::linkRefusalOf(path.error());
    FUZZ_CHECK(code == LinkRefusal::noWindowsPath || code == LinkRefusal::windowsPathUndecodable ||
               code == LinkRefusal::windowsPathCharacter || code == LinkRefusal::windowsPathSegment);
    return;
  }
  FUZZ_CHECK(fileUrl.starts_with("file://"));
  FUZZ_CHECK(docbridge::firstUtf8Fault(*path) == docbridge::Utf8Fault::none);
  FUZZ_CHECK(!path->contains('/'));
  // The root: the server the URL names, or a drive.
  std::string_view rest = *path;
  if (const auto server = docbridge::fileUrlServer(fileUrl)) {
    const std::string root = "\\\\" + std::string(*server) + "\\";
    FUZZ_CHECK(!server->empty() && !server->contains('\\'));
    FUZZ_CHECK(rest.starts_with(root));
    rest.remove_prefix(root.size());
    FUZZ_CHECK(!rest.empty() && !rest.starts_with('\\'));  // a share
  } else {
    FUZZ_CHECK(rest.size() >= 3 && docbridge::asciiLower(rest[0]) >= 'a' && docbridge::asciiLower(rest[0]) <= 'z' &&
               rest.substr(1, 2) == ":\\");
    rest.remove_prefix(3);
  }
  constexpr std::string_view forbidden = "<>:\"|?*";
  if (const auto server = docbridge::fileUrlServer(fileUrl)) {
    for (char c : *server) FUZZ_CHECK(!forbidden.contains(c));
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = rest.find('\\', start);
    const std::string_view segment = rest.substr(start, end == std::string_view::npos ? end : end - start);
    FUZZ_CHECK(segment != "." && segment != "..");
    FUZZ_CHECK(!segment.empty() || end == std::string_view::npos);
    for (char c : segment) FUZZ_CHECK(!forbidden.contains(c));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// A folder's or a file's plan: refused with a code, or the shell given the
// URL's own path, and under a policy only for a listed server or a drive.
void checkShellPlans(std::string_view input) {
  using docbridge::FileServerPolicy;
  const FileServerPolicy none{};
  const FileServerPolicy listed{FileServerPolicy::State::listed, {"fs01", "files.corp.example"}, ""};
  for (const docbridge::LinkKind kind : {docbridge::LinkKind::folder, docbridge::LinkKind::showInFolder}) {
    for (const FileServerPolicy* policy : {&none, &listed}) {
      const docbridge::LinkPlan plan = docbridge::planLink(input, [&] { return *policy; }, kind);
      FUZZ_CHECK(!plan.open.has_value());
      FUZZ_CHECK(plan.accepted() != plan.refusal.has_value());
      if (!plan.shell) continue;
      FUZZ_CHECK(input.ends_with('/') == (kind == docbridge::LinkKind::folder));
      const auto path = docbridge::windowsPathOfFileUrl(input);
      FUZZ_CHECK(path && *path == plan.shell->path);
      if (policy == &listed && plan.server) {
        FUZZ_CHECK(docbridge::equalsIgnoringAsciiCase(*plan.server, "fs01") ||
                   docbridge::equalsIgnoringAsciiCase(*plan.server, "files.corp.example"));
      }
    }
  }
}

bool checkHostileUrls() {
  for (const std::string& url : docbridge::test_support::hostileFileUrls) {
    checkCommandRoundTrip(OfficeApplication::word, url);
    checkPathRule(url);
    checkWindowsPath(url);
    checkShellPlans(url);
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
    const auto lowered = docbridge::validateMsLink(docbridge::asciiLowered(std::string(input)));
    FUZZ_CHECK(lowered && lowered->officeApplication == link->officeApplication);
  } else {
    FUZZ_CHECK(!link.error().text().empty());
    checkRefusal(link.error());
  }
  checkWindowsPath(input);
  checkShellPlans(input);

  static constexpr OfficeApplication applications[3] = {OfficeApplication::word, OfficeApplication::excel,
                                                        OfficeApplication::powerpoint};
  checkCommandRoundTrip(applications[size % 3], input);
  return 0;
}
