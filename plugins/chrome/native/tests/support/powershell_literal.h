// Reads a PowerShell command text the way PowerShell's tokenizer reads
// single-quoted strings, so tests and fuzz targets can check that a built
// command is exactly the words and literals intended and nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docbridge::test_support {

struct PowerShellToken {
  enum class Kind { bareWord, literal };
  Kind kind;
  // A bare word as written; a literal decoded (quotes removed, doubled quotes undone).
  std::string text;

  bool operator==(const PowerShellToken&) const = default;
};

inline PowerShellToken bareWord(std::string text) { return {PowerShellToken::Kind::bareWord, std::move(text)}; }
inline PowerShellToken literal(std::string text) { return {PowerShellToken::Kind::literal, std::move(text)}; }

namespace powershell_literal_detail {

// Byte length of a single-quote character at the start of `text`, or 0.
// PowerShell counts ' and U+2018..U+201B (UTF-8 E2 80 98..9B) as single quotes.
inline std::size_t singleQuoteAt(std::string_view text) {
  if (!text.empty() && text[0] == '\'') return 1;
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
      static_cast<unsigned char>(text[1]) == 0x80 && static_cast<unsigned char>(text[2]) >= 0x98 &&
      static_cast<unsigned char>(text[2]) <= 0x9B) {
    return 3;
  }
  return 0;
}

inline bool isSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace powershell_literal_detail

// Words are separated by spaces and tabs; anything else outside a literal
// (newlines, ';', '$', ...) is kept in a bare word, so a comparison with the
// expected tokens catches it. Nothing (std::nullopt) when a literal is not
// terminated or touches another token without a separator, since such text is
// not the plain word-and-literal shape a command built by the host has.
inline std::optional<std::vector<PowerShellToken>> scanPowerShellTokens(std::string_view text) {
  using namespace powershell_literal_detail;
  std::vector<PowerShellToken> tokens;
  std::size_t pos = 0;
  while (true) {
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    if (pos >= text.size()) return tokens;

    if (const std::size_t opening = singleQuoteAt(text.substr(pos)); opening > 0) {
      pos += opening;
      std::string value;
      bool closed = false;
      while (pos < text.size()) {
        const std::size_t quote = singleQuoteAt(text.substr(pos));
        if (quote == 0) {
          value += text[pos++];
          continue;
        }
        const std::size_t next = singleQuoteAt(text.substr(pos + quote));
        if (next == 0) {
          pos += quote;
          closed = true;
          break;
        }
        // Two quote characters in a row: one literal character, the second one.
        value += text.substr(pos + quote, next);
        pos += quote + next;
      }
      if (!closed) return std::nullopt;
      if (pos < text.size() && !isSeparator(text[pos])) return std::nullopt;
      tokens.push_back(literal(std::move(value)));
      continue;
    }

    std::string word;
    while (pos < text.size() && !isSeparator(text[pos])) {
      if (singleQuoteAt(text.substr(pos)) > 0) return std::nullopt;
      word += text[pos++];
    }
    tokens.push_back(bareWord(std::move(word)));
  }
}

}  // namespace docbridge::test_support
