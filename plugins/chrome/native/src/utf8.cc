#include "utf8.h"

#include <cstdint>
#include <cstring>

namespace docbridge {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes that are all below 0x80, eight at a time.
bool asciiWord(const unsigned char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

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

std::size_t firstInvalidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (n - i >= 16 && asciiWord(s + i) && asciiWord(s + i + 8)) i += 16;
    while (i < n && s[i] < 0x80) ++i;
    while (i < n && s[i] >= 0x80) {
      const std::size_t length = sequenceLength(s, i, n);
      if (length == 0) return i;
      i += length;
    }
  }
  return n;
}

}  // namespace docbridge
