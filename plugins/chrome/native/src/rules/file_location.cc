#include "file_location.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "ascii.h"
#include "link_refusal.h"
#include "utf8.h"

namespace docbridge {
namespace {

constexpr std::string_view fileUrlPrefix = "file://";
constexpr std::string_view localHost = "localhost";
// Kept out of names by Windows
// (https://learn.microsoft.com/windows/win32/fileio/naming-a-file); "/" and
// "\" separate them.
constexpr std::string_view forbiddenInNames = "<>:\"|?*";

constexpr bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
constexpr bool isHostNameCharacter(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '_'; }

// "X:/" at the start: a drive, as the plain forms write it.
constexpr bool startsWithDrive(std::string_view path) {
  return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && path[2] == '/';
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

// The byte an escape "%XX" at `at` stands for; nothing when no escape
// starts there.
std::optional<char> escapedByte(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || !isAsciiHexDigit(text[at + 1]) || !isAsciiHexDigit(text[at + 2])) return std::nullopt;
  return static_cast<char>(hexDigitValue(text[at + 1]) * 16 + hexDigitValue(text[at + 2]));
}

// One segment of the path with its escapes decoded. An escape may not make a
// separator or a "%" (a reader that decodes twice, or splits after decoding,
// would see another path).
Result<std::string> decodedSegment(std::string_view raw) {
  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      const std::optional<char> escaped = escapedByte(raw, i);
      if (!escaped) return refuseLink(LinkRefusal::pathBadEscape);
      c = *escaped;
      if (c == '/' || c == '\\' || c == '%') return refuseLink(LinkRefusal::pathEncodedCharacter, "\"" + std::string(1, c) + "\"");
      i += 2;
    }
    decoded.push_back(c);
  }
  return decoded;
}

// A decoded segment (or share) that every reader takes for the same name.
Status checkSegment(std::string_view segment, bool last) {
  switch (firstUtf8Fault(segment)) {
    case Utf8Fault::none: break;
    case Utf8Fault::notUtf8: return refuseLink(LinkRefusal::pathNotUtf8);
    case Utf8Fault::controlCharacter: return refuseLink(LinkRefusal::pathControlCharacter);
  }
  if (segment.empty()) {
    if (last) return {};
    return refuseLink(LinkRefusal::windowsPathSegment, "is empty");
  }
  if (segment == "." || segment == "..") return refuseLink(LinkRefusal::pathDotSegment, "\"" + std::string(segment) + "\"");
  // Windows drops a name's trailing dots and spaces, and a reader that folds
  // look-alikes may read these as "..".
  if (isMadeOfDotLikeCharacters(segment)) return refuseLink(LinkRefusal::pathDotLikeSegment);
  if (segment.ends_with('.') || segment.ends_with(' ')) return refuseLink(LinkRefusal::pathTrailingDotOrSpace);
  const auto forbidden = std::ranges::find_if(segment, [](char c) { return forbiddenInNames.contains(c); });
  if (forbidden != segment.end()) return refuseLink(LinkRefusal::windowsPathCharacter, "\"" + std::string(1, *forbidden) + "\"");
  return {};
}

std::unexpected<Error> refuseServer(std::string_view why) { return refuseLink(LinkRefusal::fileServerForm, why); }

// A decimal number without leading zeros, at most `limit`.
std::optional<unsigned> plainNumber(std::string_view text, unsigned limit) {
  if (text.empty() || text.size() > 5 || !std::ranges::all_of(text, isAsciiDigit) || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > limit) return std::nullopt;
  return value;
}

// A label that inet_aton, and the URL Standard's host parser, read as a
// number: decimal, octal or 0x hex.
bool isNumberLabel(std::string_view label) {
  if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    return std::ranges::all_of(label.substr(2), isAsciiHexDigit);
  }
  return !label.empty() && std::ranges::all_of(label, isAsciiDigit);
}

// The server's text after "file://", its escapes decoded. An escape may only
// stand for a byte outside ASCII (a name in another script, as a URL parser
// writes it): an escaped letter or dot is a second spelling of the name.
Result<std::string> decodedServer(std::string_view raw) {
  std::string decoded;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      decoded.push_back(raw[i]);
      continue;
    }
    const std::optional<char> escaped = escapedByte(raw, i);
    if (!escaped) return refuseServer("a \"%\" starts no escape");
    const char c = *escaped;
    if (isAscii(c)) return refuseServer("it holds an escaped ASCII character");
    decoded.push_back(c);
    i += 2;
  }
  switch (firstUtf8Fault(decoded)) {
    case Utf8Fault::none: return decoded;
    case Utf8Fault::notUtf8: return refuseServer("it is not UTF-8 text");
    case Utf8Fault::controlCharacter: return refuseServer("it holds a control character");
  }
  return decoded;
}

struct ServerName {
  ServerKind kind;
  std::string folded;  // the name and its suffix, ASCII letters in lower case
  std::string hostName;
};

// A WebDAV server: "@SSL", "@PORT" or "@SSL@PORT" after the name, the UNC
// form \\server[@SSL][@port][\path]
// (https://learn.microsoft.com/windows/win32/api/davclnt/nf-davclnt-davgethttpfromuncpath).
// Nothing else may follow an "@": Windows would drop it, or read the name
// before it as a user.
Status checkWebDavSuffix(std::string_view suffix) {
  if (suffix.empty()) return {};
  std::string_view rest = suffix.substr(1);  // after the first "@"
  if (startsWithIgnoringAsciiCase(rest, "ssl")) {
    rest.remove_prefix(3);
    if (rest.empty()) return {};
    if (!rest.starts_with('@')) return refuseServer("\"" + std::string(suffix) + "\" is not @SSL, @PORT or @SSL@PORT");
    rest.remove_prefix(1);
  }
  if (plainNumber(rest, 65535).value_or(0) == 0) {
    return refuseServer("\"" + std::string(suffix) + "\" is not @SSL, @PORT or @SSL@PORT");
  }
  return {};
}

// The server's form, decided before anything is asked of it: an ASCII host
// name, a dotted-quad IPv4 address or a host name in another script, each
// optionally with a WebDAV suffix. Other number forms ("127.1", "0x7f.1",
// "2130706433", "010.0.0.1") are addresses to some readers and names to
// others; "." and ".." are device and parent paths; a bracketed IPv6 address
// cannot be written in a UNC path.
Result<ServerName> readServer(std::string_view decoded) {
  const std::size_t at = decoded.find('@');
  const std::string_view name = decoded.substr(0, at);
  const std::string_view suffix = at == std::string_view::npos ? std::string_view() : decoded.substr(at);
  if (name.empty()) return refuseServer("it has no name");
  TRY(checkWebDavSuffix(suffix));

  // The labels as a name lookup may split them: the full stops outside ASCII
  // that IDNA maps to "." (U+3002, U+FF0E, U+FF61) end a label too, so
  // "127\u30021" is a number and "\uFF0E\uFF0E" has empty labels.
  std::string mapped(name);
  for (const std::string_view fullStop : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
    for (std::size_t stop = mapped.find(fullStop); stop != std::string::npos; stop = mapped.find(fullStop, stop + 1)) {
      mapped.replace(stop, fullStop.size(), ".");
    }
  }
  bool unicode = mapped != name;
  std::vector<std::string_view> labels;
  const std::string_view mappedName = mapped;
  for (std::size_t start = 0;;) {
    const std::size_t dot = mappedName.find('.', start);
    const std::string_view label = mappedName.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty()) return refuseServer("\"" + std::string(name) + "\" has an empty label");
    for (const char c : label) {
      if (!isAscii(c)) {
        unicode = true;
      } else if (!isHostNameCharacter(c)) {
        return refuseServer("\"" + std::string(1, c) + "\" is not a character of a host name");
      }
    }
    labels.push_back(label);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  const bool number = isNumberLabel(labels.back());
  if (number) {
    const bool dottedQuad =
        labels.size() == 4 && std::ranges::all_of(labels, [](std::string_view label) { return plainNumber(label, 255).has_value(); });
    if (!dottedQuad) return refuseServer("\"" + std::string(name) + "\" is a number but not an IPv4 address of four decimal numbers");
  }
  // A name written with characters outside ASCII is that, whatever it maps
  // to: how Windows writes it for the lookup is its configuration's choice.
  const ServerKind kind = unicode ? ServerKind::unicodeName : number ? ServerKind::ipv4Address : ServerKind::hostName;
  return ServerName{kind, asciiLowered(std::string(decoded)), asciiLowered(std::string(name))};
}

// Splits `path` at "/" into decoded, checked segments, appending each to
// `location` and to its Windows path.
Status readSegments(std::string_view path, FileLocation& location) {
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const bool last = slash == std::string_view::npos;
    std::string segment = TRY(decodedSegment(path.substr(start, last ? slash : slash - start)));
    TRY(checkSegment(segment, last));
    location.windowsPath += segment;
    location.segments.push_back(std::move(segment));
    if (last) return {};
    location.windowsPath += '\\';
    start = slash + 1;
  }
}

}  // namespace

Result<FileLocation> readFileUrl(std::string_view fileUrl) {
  if (!fileUrl.starts_with(fileUrlPrefix)) return refuseLink(LinkRefusal::notAFileUrl);
  const std::string_view rest = fileUrl.substr(fileUrlPrefix.size());
  if (rest.contains('\\')) return refuseLink(LinkRefusal::notAPlainFileUrl, "it holds a backslash");

  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return refuseLink(LinkRefusal::notAPlainFileUrl, "nothing follows the server");
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = rest.substr(slash + 1);

  FileLocation location;
  if (authority.empty() || authority == localHost) {
    if (!startsWithDrive(path)) {
      return refuseLink(LinkRefusal::notAPlainFileUrl, authority.empty() ? "no server and no drive" : "\"localhost/\" is not followed by a drive");
    }
    location.form = FileLocation::Form::drive;
    location.root = std::string(path.substr(0, 1));
    location.windowsPath = location.root + ":\\";
    TRY(readSegments(path.substr(3), location));
    return location;
  }
  if (equalsIgnoringAsciiCase(authority, localHost)) {
    return refuseLink(LinkRefusal::notAPlainFileUrl, "\"localhost\" is written only in lower case");
  }

  const std::string decoded = TRY(decodedServer(authority));
  ServerName server = TRY(readServer(decoded));
  location.form = FileLocation::Form::share;
  location.server = std::move(server.folded);
  location.hostName = std::move(server.hostName);
  location.serverKind = server.kind;

  const std::size_t shareEnd = path.find('/');
  const std::string_view rawShare = path.substr(0, shareEnd);
  if (rawShare.empty()) return refuseLink(LinkRefusal::notAPlainFileUrl, "no share follows the server");
  location.root = TRY(decodedSegment(rawShare));
  TRY(checkSegment(location.root, false));
  location.windowsPath = "\\\\" + decoded + "\\" + location.root;
  if (shareEnd == std::string_view::npos) return location;
  location.windowsPath += '\\';
  TRY(readSegments(path.substr(shareEnd + 1), location));
  return location;
}

}  // namespace docbridge
