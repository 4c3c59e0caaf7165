#include "log_text.h"

#include <algorithm>

#include "ascii.h"
#include "utf8.h"

namespace docbridge {
namespace {

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += hexDigits[byte >> 4];
  out += hexDigits[byte & 0x0F];
}

// The code point of one well-formed UTF-8 sequence.
char32_t codePoint(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 1) return byte(0);
  auto value = static_cast<char32_t>(byte(0) & (0x7FU >> character.size()));
  for (std::size_t i = 1; i < character.size(); ++i) value = (value << 6) | static_cast<char32_t>(byte(i) & 0x3FU);
  return value;
}

// Characters that are not controls but still change how a viewer lays the
// line out, written as \uXXXX like the C1 controls: the line breaks U+2028
// and U+2029 that some viewers honour, and the bidirectional controls, which
// show the text around them in another order than it has (U+202A..U+202E
// embed and override, U+2066..U+2069 isolate). The marks LRM, RLM and ALM
// (U+200E, U+200F, U+061C) embed nothing, but each acts as an invisible
// strong letter: after an RLM or an ALM, "1 - 2" shows as "2 - 1" even in a
// line of ASCII, and an LRM reorders Hebrew or Arabic words around it the
// same way; so they are escaped too.
bool breaksOrReordersText(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Four digits: every character escaped so is below U+10000.
void appendCodePointEscape(std::string& out, char32_t c) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(c >> shift) & 0x0F];
}

}  // namespace

std::string escapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text.substr(pos)), 1);
    const std::string_view character = text.substr(pos, length);
    pos += length;
    const auto first = static_cast<unsigned char>(character[0]);
    if (character == "\n") {
      out += "\\n";
    } else if (character == "\r") {
      out += "\\r";
    } else if (character == "\t") {
      out += "\\t";
    } else if (isAsciiControl(character[0]) || (length == 1 && first >= 0x80)) {
      // A C0 control, DEL, or a byte that starts no well-formed sequence.
      appendByteEscape(out, first);
    } else if (const char32_t c = codePoint(character); isControlCharacter(character) || breaksOrReordersText(c)) {
      appendCodePointEscape(out, c);
    } else {
      out += character;
    }
  }
  return out;
}

std::string boundedText(std::string_view text) {
  // The characters that end within the limit; a byte that starts no
  // well-formed sequence counts as one.
  std::size_t kept = 0;
  while (kept < text.size()) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text.substr(kept)), 1);
    if (kept + length > loggedValueLimit) return std::string(text.substr(0, kept)) + "[...]";
    kept += length;
  }
  return std::string(text);
}

std::string loggedValue(std::string_view text) { return escapedText(boundedText(text)); }

}  // namespace docbridge
