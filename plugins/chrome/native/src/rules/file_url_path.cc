#include "file_url_path.h"

#include <algorithm>
#include <optional>

#include "ascii.h"
#include "file_server_policy.h"
#include "link_refusal.h"
#include "utf8.h"

namespace docbridge {
namespace {

constexpr std::string_view fileUrlPrefix = "file://";
// Kept out of names by Windows; "/" and "\" separate them.
constexpr std::string_view forbiddenInNames = "<>:\"|?*";

constexpr bool isSeparator(char c) { return c == '/' || c == '\\'; }

// UTF-8 without control characters: a name as written, or the decoded path.
Status checkText(std::string_view text) {
  switch (firstUtf8Fault(text)) {
    case Utf8Fault::none: return {};
    case Utf8Fault::notUtf8: return refuseLink(LinkRefusal::windowsPathUndecodable, "it is not UTF-8");
    case Utf8Fault::controlCharacter: return refuseLink(LinkRefusal::windowsPathCharacter, "a control character");
  }
  return {};
}

Status checkNameCharacters(std::string_view name) {
  const auto forbidden = std::ranges::find_if(name, [](char c) { return forbiddenInNames.contains(c); });
  if (forbidden != name.end()) return refuseLink(LinkRefusal::windowsPathCharacter, "\"" + std::string(1, *forbidden) + "\"");
  return {};
}

Result<std::string> percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || !isAsciiHexDigit(text[i + 1]) || !isAsciiHexDigit(text[i + 2])) {
      return refuseLink(LinkRefusal::windowsPathUndecodable, "a \"%\" starts no escape");
    }
    decoded.push_back(static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2])));
    i += 2;
  }
  return decoded;
}

Status checkSegment(std::string_view segment, bool last) {
  if (segment.empty() && !last) return refuseLink(LinkRefusal::windowsPathSegment, "is empty");
  switch (segmentFault(segment)) {
    case SegmentFault::none: break;
    case SegmentFault::dotSegment: return refuseLink(LinkRefusal::windowsPathSegment, "is \"" + std::string(segment) + "\"");
    case SegmentFault::dotLike:
      return refuseLink(LinkRefusal::windowsPathSegment, "is made only of dots, spaces or characters like dots");
    case SegmentFault::trailingDotOrSpace: return refuseLink(LinkRefusal::windowsPathSegment, "ends in a dot or a space");
  }
  return checkNameCharacters(segment);
}

}  // namespace

Result<std::string> windowsPathOfFileUrl(std::string_view fileUrl) {
  // The plain forms are the ones every reader takes the same way.
  if (!fileUrl.starts_with(fileUrlPrefix) || !checkPlainFileUrlForm(fileUrl)) return refuseLink(LinkRefusal::noWindowsPath);
  const std::string_view rest = fileUrl.substr(fileUrlPrefix.size());
  std::string path;
  std::string_view encoded;  // after the drive's or the server's separator
  if (const std::optional<std::string_view> server = fileUrlServer(fileUrl)) {
    encoded = rest.substr(server->size() + 1);
    if (server->contains('%') || encoded.empty() || isSeparator(encoded.front())) {
      return refuseLink(LinkRefusal::noWindowsPath);
    }
    TRY(checkText(*server));
    TRY(checkNameCharacters(*server));
    path = "\\\\" + std::string(*server) + "\\";
  } else {
    const std::string_view drive = rest.substr(rest.find('/') + 1);  // "X:/..." or "X:\..."
    path = std::string(drive.substr(0, 2)) + "\\";
    encoded = drive.substr(3);
  }

  const std::string decoded = TRY(percentDecoded(encoded));
  TRY(checkText(decoded));
  std::string_view remaining = decoded;
  for (;;) {
    const auto separator = std::ranges::find_if(remaining, isSeparator);
    const std::string_view segment = remaining.substr(0, static_cast<std::size_t>(separator - remaining.begin()));
    const bool last = separator == remaining.end();
    TRY(checkSegment(segment, last));
    path += segment;
    if (last) return path;
    path += '\\';
    remaining.remove_prefix(segment.size() + 1);
  }
}

}  // namespace docbridge
