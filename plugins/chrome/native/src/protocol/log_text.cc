#include "log_text.h"

#include <algorithm>
#include <limits>

#include "ascii.h"
#include "utf8.h"

namespace docbridge {
namespace {

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += hexDigits[byte >> 4];
  out += hexDigits[byte & 0x0F];
}

// Escapes the characters of `text` that begin within its first `limit`
// bytes, and adds "[...]" when that leaves some out.
std::string escaped(std::string_view text, std::size_t limit) {
  std::string out;
  out.reserve(std::min(text.size(), limit) + 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text.substr(pos)), 1);
    if (pos + length > limit) {
      out += "[...]";
      break;
    }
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
    } else if (isControlCharacter(character)) {
      out += "\\u00";
      out += hexDigits[static_cast<unsigned char>(character[1]) >> 4];
      out += hexDigits[static_cast<unsigned char>(character[1]) & 0x0F];
    } else if (character == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (character == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else {
      out += character;
    }
  }
  return out;
}

}  // namespace

std::string escapedText(std::string_view text) { return escaped(text, std::numeric_limits<std::size_t>::max()); }

std::string loggedValue(std::string_view text) { return escaped(text, loggedValueLimit); }

}  // namespace docbridge
