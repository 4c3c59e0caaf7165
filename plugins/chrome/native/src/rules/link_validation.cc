#include "link_validation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "ascii.h"
#include "link_refusal.h"
#include "office_extensions.h"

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

// "REPORT.DOCX" is Word's as "report.docx" is: the table is in lower case.
std::optional<OfficeApplication> officeApplicationFor(std::string_view extension) {
  for (const OfficeExtension& entry : officeExtensions) {
    if (equalsIgnoringAsciiCase(entry.extension, extension)) return entry.application;
  }
  return std::nullopt;
}

// The checks every kind's file URL passes, in this order, with the kind's own
// (`kindCheck`) after the scheme; then the one reading of where it leads.
template <class KindCheck>
Result<FileLocation> checkFileUrl(std::string_view fileUrl, KindCheck kindCheck) {
  if (fileUrl.contains('?')) return refuseLink(LinkRefusal::queryNotAllowed);
  if (fileUrl.contains('#')) return refuseLink(LinkRefusal::fragmentNotAllowed);
  if (!fileUrl.starts_with(fileUrlPrefix)) return refuseLink(LinkRefusal::notAFileUrl);
  TRY(kindCheck());
  // No Windows file name holds these, and how the application splits its
  // own command line is not ours to know: a quotation mark could end the
  // argument early and add switches of the link's choosing.
  if (std::ranges::any_of(fileUrl, isQuotationMarkOrControl)) {
    return refuseLink(LinkRefusal::quoteOrControlCharacter);
  }
  return readFileUrl(fileUrl);
}

}  // namespace

Result<ValidatedLink> validateMsLink(std::string_view url) {
  if (url.empty()) return refuseLink(LinkRefusal::emptyLink);

  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) {
    return refuseLink(LinkRefusal::noScheme, urlForErr(url));
  }
  const std::string_view protocol = url.substr(0, colon);
  const std::string_view rest = url.substr(colon + 1);

  if (!isOneOf(allowedProtocols, protocol)) return refuseLink(LinkRefusal::schemeNotAllowed, protocol);
  if (rest.size() <= commandLength) return refuseLink(LinkRefusal::noCommand);
  if (!isOneOf(allowedCommands, rest.substr(0, commandLength))) {
    return refuseLink(LinkRefusal::commandNotAllowed, urlForErr(url));
  }

  const std::optional<std::string_view> fileUrl = afterArgumentMarker(rest.substr(commandLength));
  if (!fileUrl) return refuseLink(LinkRefusal::noArgumentMarker, urlForErr(url));
  if (fileUrl->empty()) return refuseLink(LinkRefusal::noFileUrl);

  std::optional<OfficeApplication> officeApplication;
  FileLocation location = TRY(checkFileUrl(*fileUrl, [&]() -> Status {
    const std::optional<std::string_view> extension = fileSuffix(*fileUrl);
    officeApplication = extension ? officeApplicationFor(*extension) : std::nullopt;
    if (!officeApplication) return refuseLink(LinkRefusal::notAnOfficeExtension);
    return {};
  }));
  return ValidatedLink{*officeApplication, std::string(*fileUrl), std::move(location)};
}

Result<FileLocation> validateShellLink(LinkKind kind, std::string_view url) {
  if (url.empty()) return refuseLink(LinkRefusal::emptyLink);
  return checkFileUrl(url, [&]() -> Status {
    if (kind == LinkKind::folder && !url.ends_with('/')) return refuseLink(LinkRefusal::notAFolder);
    if (kind != LinkKind::folder && (url.ends_with('/') || url.ends_with('\\'))) return refuseLink(LinkRefusal::notAFile);
    return {};
  });
}

}  // namespace docbridge
