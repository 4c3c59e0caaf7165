// ASCII-only letter case and hex digits: the wire formats here fold A-Z and
// nothing else.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace docbridge {

// U+0000..U+001F and U+007F.
constexpr bool isAsciiControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// For char and wchar_t alike (Windows texts are UTF-16).
template <class Char>
constexpr Char asciiLower(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
std::basic_string<Char> asciiLowered(std::basic_string<Char> text) {
  for (Char& c : text) c = asciiLower(c);
  return text;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The digit of each value 0..15, upper case as the host writes them; asciiLower
// gives the lower-case one.
inline constexpr std::string_view hexDigits = "0123456789ABCDEF";

// The value of a hex digit of either case, or -1.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = asciiLower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

constexpr bool isAsciiHexDigit(char c) { return hexDigitValue(c) >= 0; }

}  // namespace docbridge
