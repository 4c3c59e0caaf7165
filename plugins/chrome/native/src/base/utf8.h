// Reading UTF-8 one character at a time, strictly: what the message's byte
// check, the log's escaping and the file-server policy all need to agree on.
#pragma once

#include <cstddef>
#include <string_view>

namespace docbridge {

// The length of the well-formed UTF-8 sequence at the start of `text`
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), or 0
// when none starts there (a stray byte, a sequence cut short, empty text).
constexpr std::size_t utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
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
  if (length == 0 || text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Whether one well-formed character is a control character: C0
// (U+0000..U+001F), DEL (U+007F) or C1 (U+0080..U+009F).
constexpr bool isControlCharacter(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  return character.size() == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F;
}

// The first thing that keeps `text` from being plain UTF-8 text: a byte that
// starts no well-formed sequence, or a control character.
enum class Utf8Fault { none, notUtf8, controlCharacter };
constexpr Utf8Fault firstUtf8Fault(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8SequenceLength(text.substr(pos));
    if (length == 0) return Utf8Fault::notUtf8;
    if (isControlCharacter(text.substr(pos, length))) return Utf8Fault::controlCharacter;
    pos += length;
  }
  return Utf8Fault::none;
}

}  // namespace docbridge
