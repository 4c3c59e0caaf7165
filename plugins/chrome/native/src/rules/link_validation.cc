#include "link_validation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "ascii.h"

namespace docbridge {
namespace {

// All tables are constant data: nothing is built at start-up.

constexpr std::array<std::string_view, 3> allowedProtocols = {"ms-word", "ms-excel", "ms-powerpoint"};

// The command only has to be one of these; it does not change what the host does.
constexpr std::array<std::string_view, 3> allowedCommands = {"nft", "ofe", "ofv"};
constexpr std::size_t commandLength = 3;

// Compared with case.
constexpr std::string_view barMarker = "|u|";
// The same marker with its bars percent-encoded; compared ignoring ASCII case.
constexpr std::string_view encodedBarMarker = "%7cu%7c";

constexpr std::string_view fileUrlPrefix = "file://";

struct ExtensionKind {
  std::string_view extension;
  OfficeApplication officeApplication;
};

constexpr auto word = OfficeApplication::word;
constexpr auto excel = OfficeApplication::excel;
constexpr auto powerpoint = OfficeApplication::powerpoint;

constexpr std::array<ExtensionKind, 26> allowedFileExtensions = {{
    {"doc", word},        {"dot", word},        {"docx", word},       {"docm", word},
    {"dotx", word},       {"dotm", word},       {"docb", word},       {"xls", excel},
    {"xlt", excel},       {"xlm", excel},       {"xlsx", excel},      {"xlsm", excel},
    {"xltx", excel},      {"xltm", excel},      {"xlsb", excel},      {"ppt", powerpoint},
    {"pot", powerpoint},  {"pps", powerpoint},  {"pptx", powerpoint}, {"pptm", powerpoint},
    {"potx", powerpoint}, {"potm", powerpoint}, {"ppsx", powerpoint}, {"ppsm", powerpoint},
    {"sldx", powerpoint}, {"sldm", powerpoint},
}};

// Links shown in error texts (which go to the log only; the browser is told
// just "Link is invalid") are cut to a short, fixed form; what reaches the
// log is bounded separately, by log_text's loggedValue.
constexpr std::size_t urlForErrLimit = 20;

std::string urlForErr(std::string_view url) {
  if (url.size() <= urlForErrLimit) return std::string(url);
  std::string shown(url.substr(0, urlForErrLimit));  // bytes, even inside a UTF-8 sequence
  shown += "[...]";
  return shown;
}

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& allowed, std::string_view value) {
  return std::ranges::find(allowed, value) != allowed.end();
}

// The file URL after the argument marker, or nothing when no marker follows the command.
std::optional<std::string_view> afterArgumentMarker(std::string_view text) {
  if (text.starts_with(barMarker)) return text.substr(barMarker.size());
  if (startsWithIgnoringAsciiCase(text, encodedBarMarker)) return text.substr(encodedBarMarker.size());
  return std::nullopt;
}

// The match of the pattern "\.[^.]+$", without its dot: the text after the last
// dot, provided that is not empty. No dot, or a dot at the very end: no match.
std::optional<std::string_view> fileSuffix(std::string_view fileUrl) {
  const std::size_t lastDot = fileUrl.rfind('.');
  if (lastDot == std::string_view::npos || lastDot + 1 == fileUrl.size()) return std::nullopt;
  return fileUrl.substr(lastDot + 1);
}

constexpr bool isQuotationMarkOrControl(char c) { return c == '"' || isAsciiControl(c); }

std::optional<OfficeApplication> officeApplicationFor(std::string_view extension) {
  for (const ExtensionKind& entry : allowedFileExtensions) {
    if (entry.extension == extension) return entry.officeApplication;
  }
  return std::nullopt;
}

}  // namespace

Result<ValidatedLink> validateMsLink(std::string_view url) {
  if (url.empty()) return fail("url must not be empty");

  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) {
    return fail("missing protocol in URL for open-ms-link command: " + urlForErr(url));
  }
  const std::string_view protocol = url.substr(0, colon);
  const std::string_view rest = url.substr(colon + 1);

  if (!isOneOf(allowedProtocols, protocol)) return fail("received invalid protocol: " + std::string(protocol));
  if (rest.size() <= commandLength) return fail("no url after the protocol");
  if (!isOneOf(allowedCommands, rest.substr(0, commandLength))) {
    return fail("missing protocol arguments in URL: " + urlForErr(url));
  }

  const std::optional<std::string_view> fileUrl = afterArgumentMarker(rest.substr(commandLength));
  if (!fileUrl) return fail("received invalid protocol arguments: " + urlForErr(url));
  if (fileUrl->empty()) return fail("no url after protocol arguments");
  if (fileUrl->contains('?')) return fail("URL must not contain GET parameters");
  if (fileUrl->contains('#')) return fail("URL must not contain a fragment identifier");
  if (!fileUrl->starts_with(fileUrlPrefix)) return fail("URL to file to open must start with \"file://\"");

  const std::optional<std::string_view> extension = fileSuffix(*fileUrl);
  const std::optional<OfficeApplication> officeApplication =
      extension ? officeApplicationFor(*extension) : std::nullopt;
  if (!officeApplication) return fail("URL must end with a valid office file extension");
  // No Windows file name holds these, and how the application splits its
  // own command line is not ours to know: a quotation mark could end the
  // argument early and add switches of the link's choosing.
  if (std::ranges::any_of(*fileUrl, isQuotationMarkOrControl)) {
    return fail("URL must not contain quotation marks or control characters");
  }

  return ValidatedLink{*officeApplication, std::string(*fileUrl)};
}

}  // namespace docbridge
