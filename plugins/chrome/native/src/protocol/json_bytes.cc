#include "json_bytes.h"

#include <cstdint>
#include <cstring>

namespace docbridge {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Eight bytes of which none is a control character or above 0x7F.
bool plainWord(const unsigned char* p) {
  constexpr std::uint64_t highBits = 0x8080808080808080ULL;
  constexpr std::uint64_t spaces = 0x2020202020202020ULL;
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  // (word - spaces) & ~word sets the high bit of some byte when one is below 0x20.
  return ((word | ((word - spaces) & ~word)) & highBits) == 0;
}

bool isControlAllowed(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The length of the valid sequence starting at s[i] (a byte >= 0x80), or 0.
// The ranges of the second byte are those of RFC 3629's table, which rule out
// overlong forms, surrogates and code points past U+10FFFF.
std::size_t sequenceLength(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char c = s[i];
  const std::size_t left = n - i;
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && isContinuation(s[i + 1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = c == 0xED ? 0x9F : 0xBF;
    return s[i + 1] >= low && s[i + 1] <= high && isContinuation(s[i + 2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
    return s[i + 1] >= low && s[i + 1] <= high && isContinuation(s[i + 2]) && isContinuation(s[i + 3]) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::size_t firstByteOutsideJsonText(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (n - i >= 16 && plainWord(s + i) && plainWord(s + i + 8)) i += 16;
    for (; i < n && s[i] < 0x80; ++i) {
      if (s[i] < 0x20 && !isControlAllowed(s[i])) return i;
    }
    while (i < n && s[i] >= 0x80) {
      const std::size_t length = sequenceLength(s, i, n);
      if (length == 0) return i;
      i += length;
    }
  }
  return n;
}

}  // namespace docbridge
