#include "log_text.h"

#include <algorithm>

#include "ascii.h"

namespace docbridge {

std::string escapeControlCharacters(std::string_view text) {
  if (std::ranges::none_of(text, isAsciiControl)) return std::string(text);

  constexpr std::string_view hexDigits = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default:
        if (!isAsciiControl(c)) {
          escaped += c;
          break;
        }
        const auto byte = static_cast<unsigned char>(c);
        escaped += "\\x";
        escaped += hexDigits[byte >> 4];
        escaped += hexDigits[byte & 0x0F];
    }
  }
  return escaped;
}

}  // namespace docbridge
