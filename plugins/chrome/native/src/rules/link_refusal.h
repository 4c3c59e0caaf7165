// Every way the host can refuse a link, each with a stable code word (what
// the host's replies, `doctor --link` and the extension speak; listed in
// docs/diagnosing.md) and the text its log gives. A refusal is an error
// whose text is the row's text followed by a detail (the part of the link it
// is about), and which carries its code through any wrapping.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "enum_table.h"
#include "errors.h"

namespace docbridge {

enum class LinkRefusal {
  emptyLink,
  noScheme,
  schemeNotAllowed,
  noCommand,
  commandNotAllowed,
  noArgumentMarker,
  noFileUrl,
  queryNotAllowed,
  fragmentNotAllowed,
  notAFileUrl,
  notAnOfficeExtension,
  notAFolder,
  notAFile,
  quoteOrControlCharacter,
  notAPlainFileUrl,
  fileServerForm,
  pathDotSegment,
  pathDotLikeSegment,
  pathTrailingDotOrSpace,
  pathEncodedCharacter,
  pathBadEscape,
  pathControlCharacter,
  pathNotUtf8,
  fileServerNotAllowed,
  fileServerPolicyUnreadable,
  windowsPathCharacter,
  windowsPathSegment,
};
// How many there are: one past the last enumerator.
inline constexpr std::size_t linkRefusalCount = static_cast<std::size_t>(LinkRefusal::windowsPathSegment) + 1;

struct LinkRefusalInfo {
  LinkRefusal code;
  std::string_view word;
  // The log's text; a detail, where the refusal has one, follows it as is.
  std::string_view text;
};

inline constexpr auto linkRefusals = std::to_array<LinkRefusalInfo>({
    {LinkRefusal::emptyLink, "empty-link", "url must not be empty"},
    {LinkRefusal::noScheme, "no-scheme", "missing protocol in URL for open-ms-link command: "},
    {LinkRefusal::schemeNotAllowed, "scheme-not-allowed", "received invalid protocol: "},
    {LinkRefusal::noCommand, "no-command", "no url after the protocol"},
    {LinkRefusal::commandNotAllowed, "command-not-allowed", "missing protocol arguments in URL: "},
    {LinkRefusal::noArgumentMarker, "no-argument-marker", "received invalid protocol arguments: "},
    {LinkRefusal::noFileUrl, "no-file-url", "no url after protocol arguments"},
    {LinkRefusal::queryNotAllowed, "query-not-allowed", "URL must not contain GET parameters"},
    {LinkRefusal::fragmentNotAllowed, "fragment-not-allowed", "URL must not contain a fragment identifier"},
    {LinkRefusal::notAFileUrl, "not-a-file-url", "URL to file to open must start with \"file://\""},
    {LinkRefusal::notAnOfficeExtension, "not-an-office-extension", "URL must end with a valid office file extension"},
    {LinkRefusal::notAFolder, "not-a-folder", "URL of a folder must end with \"/\""},
    {LinkRefusal::notAFile, "not-a-file", "URL of a file to show must not end with \"/\" or \"\\\""},
    {LinkRefusal::quoteOrControlCharacter, "quote-or-control-character",
     "URL must not contain quotation marks or control characters"},
    // How a file URL is read (file_location.h): the same rules with or
    // without a file-server policy.
    {LinkRefusal::notAPlainFileUrl, "not-a-plain-file-url",
     "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: "},
    {LinkRefusal::fileServerForm, "file-server-form", "file server name is not allowed: "},
    {LinkRefusal::pathDotSegment, "path-dot-segment", "file path is not allowed: a segment is "},
    {LinkRefusal::pathDotLikeSegment, "path-dot-like-segment",
     "file path is not allowed: a segment is made only of dots, spaces or characters like dots"},
    {LinkRefusal::pathTrailingDotOrSpace, "path-trailing-dot-or-space",
     "file path is not allowed: a segment ends in a dot or a space"},
    {LinkRefusal::pathEncodedCharacter, "path-encoded-character", "file path is not allowed: it holds an encoded "},
    {LinkRefusal::pathBadEscape, "path-bad-escape", "file path is not allowed: a \"%\" starts no escape"},
    {LinkRefusal::pathControlCharacter, "path-control-character", "file path is not allowed: it holds a control character"},
    {LinkRefusal::pathNotUtf8, "path-not-utf8", "file path is not allowed: it is not UTF-8"},
    // "file host": the log's first words for it, kept for the scripts that
    // read the log (docs/diagnosing.md); the project says "file server".
    {LinkRefusal::fileServerNotAllowed, "file-server-not-allowed", "file host is not allowed by policy: "},
    // Same text: the log says why the policy cannot be read on a line of its own.
    {LinkRefusal::fileServerPolicyUnreadable, "file-server-policy-unreadable", "file host is not allowed by policy: "},
    {LinkRefusal::windowsPathCharacter, "windows-path-character", "Windows path is not allowed: it holds "},
    {LinkRefusal::windowsPathSegment, "windows-path-segment", "Windows path is not allowed: a segment "},
});
static_assert(linkRefusals.size() == linkRefusalCount, "linkRefusals has one row per LinkRefusal");
static_assert(inEnumOrder<&LinkRefusalInfo::code>(linkRefusals), "linkRefusals' rows are in the order of LinkRefusal");

constexpr std::string_view linkRefusalWord(LinkRefusal code) {
  return linkRefusals[static_cast<std::size_t>(code)].word;
}

// The refusal `code` with its text and `detail` after it.
Error linkRefusalError(LinkRefusal code, std::string_view detail = "");
// The code an error carries anywhere in its chain of causes, if any.
std::optional<LinkRefusal> linkRefusalOf(const Error& err);

// linkRefusalError as a failed Result or Status, for `return refuseLink(...)`.
inline std::unexpected<Error> refuseLink(LinkRefusal code, std::string_view detail = "") {
  return fail(linkRefusalError(code, detail));
}

}  // namespace docbridge
