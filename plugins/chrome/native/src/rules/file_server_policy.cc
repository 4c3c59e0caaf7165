#include "file_server_policy.h"

#include <algorithm>

#include "ascii.h"
#include "link_refusal.h"
#include "utf8.h"

namespace docbridge {
namespace {

constexpr std::string_view fileUrlPrefix = "file://";

constexpr bool isSeparator(char c) { return c == '/' || c == '\\'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:/" or "C:\" at the start.
constexpr bool startsWithDrive(std::string_view path) {
  return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2]);
}

// Characters that some reader of a path may take for, or trim like, a dot:
// the full stop and space, and the dot leaders and small and full-width full
// stops (U+2024, U+2025, U+FE52, U+FF0E) that Unicode normalisation folds
// into dots.
constexpr std::string_view dotLikeCharacters[] = {".", " ", "\xE2\x80\xA4", "\xE2\x80\xA5", "\xEF\xB9\x92", "\xEF\xBC\x8E"};

bool isMadeOfDotLikeCharacters(std::string_view segment) {
  while (!segment.empty()) {
    const auto* match = std::ranges::find_if(dotLikeCharacters, [&](std::string_view c) { return segment.starts_with(c); });
    if (match == std::ranges::end(dotLikeCharacters)) return false;
    segment.remove_prefix(match->size());
  }
  return true;
}

}  // namespace

SegmentFault segmentFault(std::string_view segment) {
  if (segment == "." || segment == "..") return SegmentFault::dotSegment;
  if (segment.empty()) return SegmentFault::none;
  // Windows drops a name's trailing dots and spaces, and a parser that
  // folds look-alikes may read these as "..".
  if (isMadeOfDotLikeCharacters(segment)) return SegmentFault::dotLike;
  if (segment.ends_with('.') || segment.ends_with(' ')) return SegmentFault::trailingDotOrSpace;
  return SegmentFault::none;
}

std::optional<std::string_view> fileUrlServer(std::string_view fileUrl) {
  std::string_view rest = fileUrl.substr(std::min(fileUrl.size(), fileUrlPrefix.size()));
  for (std::string_view localPrefix : {"/", "localhost/"}) {
    if (rest.starts_with(localPrefix) && startsWithDrive(rest.substr(localPrefix.size()))) return std::nullopt;
  }
  const auto begin = std::ranges::find_if_not(rest, isSeparator);
  rest = rest.substr(static_cast<std::size_t>(begin - rest.begin()));
  return rest.substr(0, static_cast<std::size_t>(std::ranges::find_if(rest, isSeparator) - rest.begin()));
}

Status checkFileServer(const FileServerPolicy& policy, std::string_view server) {
  const auto listed = [&](const std::string& name) { return !name.empty() && equalsIgnoringAsciiCase(name, server); };
  switch (policy.state) {
    case FileServerPolicy::State::absent: return {};
    case FileServerPolicy::State::listed:
      if (!server.contains('%') && std::ranges::any_of(policy.allowedServers, listed)) return {};
      break;
    case FileServerPolicy::State::unreadable: return refuseLink(LinkRefusal::fileServerPolicyUnreadable, server);
  }
  return refuseLink(LinkRefusal::fileServerNotAllowed, server);
}

// Windows and Office may resolve dot segments and decode escapes (a WHATWG
// URL parser turns "file:////srv/../evil/a.docx" into "file:////evil/a.docx"),
// and the server checked must be the one they reach: so nothing is allowed
// whose reading depends on who reads it.
Status checkFileUrlPath(std::string_view fileUrl) {
  const std::string_view rest = fileUrl.substr(std::min(fileUrl.size(), fileUrlPrefix.size()));
  std::string decoded;
  decoded.reserve(rest.size());
  std::size_t segmentStart = 0;
  const auto endSegment = [&]() -> Status {
    const std::string_view segment = std::string_view(decoded).substr(segmentStart);
    switch (segmentFault(segment)) {
      case SegmentFault::none: return {};
      case SegmentFault::dotSegment: return refuseLink(LinkRefusal::pathDotSegment, "\"" + std::string(segment) + "\"");
      case SegmentFault::dotLike: return refuseLink(LinkRefusal::pathDotLikeSegment);
      case SegmentFault::trailingDotOrSpace: return refuseLink(LinkRefusal::pathTrailingDotOrSpace);
    }
    return {};
  };
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (isSeparator(c)) {
      TRY(endSegment());
      decoded.push_back(c);
      segmentStart = decoded.size();
      continue;
    }
    if (c == '%') {
      if (i + 2 >= rest.size() || !isAsciiHexDigit(rest[i + 1]) || !isAsciiHexDigit(rest[i + 2])) {
        return refuseLink(LinkRefusal::pathBadEscape);
      }
      c = static_cast<char>(hexDigitValue(rest[i + 1]) * 16 + hexDigitValue(rest[i + 2]));
      if (isSeparator(c) || c == '%') return refuseLink(LinkRefusal::pathEncodedCharacter, "\"" + std::string(1, c) + "\"");
      i += 2;
    }
    decoded.push_back(c);
  }
  TRY(endSegment());
  switch (firstUtf8Fault(decoded)) {
    case Utf8Fault::none: return {};
    case Utf8Fault::notUtf8: return refuseLink(LinkRefusal::pathNotUtf8);
    case Utf8Fault::controlCharacter: return refuseLink(LinkRefusal::pathControlCharacter);
  }
  return {};
}

// Every other spelling is read differently by someone: a URL parser drops
// "localhost" and then sees "//evil/share" or "\\evil\share", and the
// four-slash and backslash forms are servers to Windows but paths to others.
Status checkPlainFileUrlForm(std::string_view fileUrl) {
  const std::string_view rest = fileUrl.substr(std::min(fileUrl.size(), fileUrlPrefix.size()));
  if (rest.starts_with('/')) {
    if (startsWithDrive(rest.substr(1))) return {};
    return refuseLink(LinkRefusal::notAPlainFileUrl);
  }
  const std::size_t slash = rest.find('/');
  const std::string_view server = rest.substr(0, slash);
  if (slash == std::string_view::npos || server.empty() || server.contains('\\')) {
    return refuseLink(LinkRefusal::notAPlainFileUrl);
  }
  if (equalsIgnoringAsciiCase(server, "localhost") && !(server == "localhost" && startsWithDrive(rest.substr(slash + 1)))) {
    return refuseLink(LinkRefusal::notAPlainFileUrl);
  }
  return {};
}

Status checkFileServerPolicy(const FileServerPolicy& policy, std::string_view fileUrl) {
  if (policy.state == FileServerPolicy::State::absent) return {};
  TRY(checkPlainFileUrlForm(fileUrl));
  TRY(checkFileUrlPath(fileUrl));
  if (const std::optional<std::string_view> server = fileUrlServer(fileUrl)) return checkFileServer(policy, *server);
  return {};
}

}  // namespace docbridge
