#include "json_bytes.h"

#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace docbridge {
namespace {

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
      const std::size_t length = utf8SequenceLength(text.substr(i));
      if (length == 0) return i;
      i += length;
    }
  }
  return n;
}

}  // namespace docbridge
