#include "log_text.h"

#include <algorithm>

#include "ascii.h"

namespace docbridge {
namespace {

constexpr bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `text`
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), or 1
// for a byte that does not start one, which then stands alone.
std::size_t characterLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 1;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 1 || text.size() < length || at(1) < low || at(1) > high) return 1;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(at(i))) return 1;
  }
  return length;
}

// Unicode's line and paragraph separators besides the ASCII ones.
std::string_view unicodeLineBreakEscape(std::string_view character) {
  if (character == "\xC2\x85") return "\\u0085";
  if (character == "\xE2\x80\xA8") return "\\u2028";
  if (character == "\xE2\x80\xA9") return "\\u2029";
  return {};
}

void appendEscapedByte(std::string& out, char c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  out += "\\x";
  out += hexDigits[byte >> 4];
  out += hexDigits[byte & 0x0F];
}

}  // namespace

std::string loggedValue(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), loggedValueLimit) + 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = characterLength(text.substr(pos));
    if (pos + length > loggedValueLimit) {
      out += "[...]";
      break;
    }
    const std::string_view character = text.substr(pos, length);
    if (length == 1 && isAsciiControl(character[0])) {
      appendEscapedByte(out, character[0]);
    } else if (const std::string_view escape = unicodeLineBreakEscape(character); !escape.empty()) {
      out += escape;
    } else {
      out += character;
    }
    pos += length;
  }
  return out;
}

}  // namespace docbridge
