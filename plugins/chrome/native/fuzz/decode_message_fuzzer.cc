// decodeMessage on arbitrary bytes, checked against a second reading of the
// same text built from nlohmann's DOM parser and the message rules applied
// to its parse events in order: both accept the same bodies and give the same
// message. An accepted message also survives encoding and decoding again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "message.h"

namespace {

using Json = nlohmann::json;

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Every escape, matched from the left: a surrogate pair, a lone surrogate
// (group 1) or any other escaped character.
const std::regex& escapes() {
  static const std::regex pattern(
      R"(\\(?:u[dD][89abAB][0-9a-fA-F]{2}\\u[dD][c-fC-F][0-9a-fA-F]{2}|(u[dD][89a-fA-F][0-9a-fA-F]{2})|[\s\S]))");
  return pattern;
}

// nlohmann refuses escaped lone surrogates; the rules read them as U+FFFD.
// Every match starts at a backslash and is at most twelve bytes long, so the
// expression is tried only there (trying it at every byte takes a large
// input a good part of a second).
std::string withLoneSurrogatesReplaced(std::string_view raw) {
  std::string text(raw);
  std::size_t at = raw.find('\\');
  while (at != std::string_view::npos) {
    std::cmatch match;
    const std::size_t window = std::min<std::size_t>(12, raw.size() - at);
    if (!std::regex_search(raw.data() + at, raw.data() + at + window, match, escapes(),
                           std::regex_constants::match_continuous)) {
      break;  // a backslash at the very end
    }
    if (match[1].matched) text.replace(at + static_cast<std::size_t>(match.position(1)) + 1, 4, "FFFD");
    at = raw.find('\\', at + static_cast<std::size_t>(match.length(0)));
  }
  return text;
}

// JSON's number grammar, the whole text:
// [ "-" ] ( "0" / digit1-9 *digit ) [ "." 1*digit ] [ ( "e" / "E" ) [ "+" / "-" ] 1*digit ]
bool isJsonNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// nlohmann converts every number and refuses one beyond a double; the rules
// read a number by its grammar alone. Each run of number characters outside
// strings that is a whole number by the grammar becomes 0 padded with spaces
// (the same length, so offsets stay); any other run is left as it is, and is
// bad JSON for both readings.
std::string withNumbersAsZero(std::string text) {
  const auto isNumberCharacter = [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  };
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && isNumberCharacter(text[end])) ++end;
      if (isJsonNumber(std::string_view(text).substr(i, end - i))) text.replace(i, end - i, "0" + std::string(end - i - 1, ' '));
      i = end - 1;
    }
  }
  return text;
}

// Arrays and objects open inside each other, the message's own included.
constexpr int maxNesting = 10'000;

// The message rules, written from their description rather than from the
// decoder: one JSON value; null is an empty message; an object fills Type and
// Payload from its own members named "type"/"payload" in any letter case, the
// later one winning, whose values must be strings or null; an escaped lone
// surrogate reads as U+FFFD; a number is checked by its grammar only; nesting
// deeper than 10000 levels fails; a byte order mark is not allowed, and
// neither is a NUL byte anywhere (nlohmann would take it for the end).
std::optional<docbridge::Message> referenceDecode(std::string_view raw) {
  if (raw.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  if (raw.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string body = withNumbersAsZero(withLoneSurrogatesReplaced(raw));
  docbridge::Message msg;
  bool broken = false;
  bool topIsObject = false;
  std::string* field = nullptr;
  auto events = [&](int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    // depth: the levels open around the one that starts.
    if ((event == E::object_start || event == E::array_start) && depth >= maxNesting) broken = true;
    if (depth == 0) {
      if (event == E::object_start) topIsObject = true;
      if (event == E::array_start) broken = true;
      if (event == E::value && !parsed.is_null()) broken = true;
      return true;
    }
    if (depth != 1 || !topIsObject) return true;
    switch (event) {
      case E::key: {
        const std::string& name = parsed.get_ref<const std::string&>();
        field = sameIgnoringAsciiCase(name, "type") ? &msg.Type
                : sameIgnoringAsciiCase(name, "payload") ? &msg.Payload
                                                         : nullptr;
        break;
      }
      case E::value:
        if (field != nullptr) {
          if (parsed.is_string()) *field = parsed.get<std::string>();
          else if (!parsed.is_null()) broken = true;
        }
        break;
      case E::object_start:
      case E::array_start:
        if (field != nullptr) broken = true;
        break;
      default:
        break;
    }
    return true;
  };
  Json parsed = Json::parse(body.begin(), body.end(), events, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || broken) return std::nullopt;
  return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto decoded = docbridge::decodeMessage(body);
  const auto expected = referenceDecode(body);

  FUZZ_CHECK(decoded.has_value() == expected.has_value());
  if (!decoded) {
    FUZZ_CHECK(!decoded.error().text().empty());
    return 0;
  }
  FUZZ_CHECK(*decoded == *expected);

  // Decoded strings are valid UTF-8, so the reply encoding keeps them whole.
  const std::string encoded = docbridge::encodeMessage(*decoded);
  const auto again = docbridge::decodeMessage(encoded);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *decoded);
  return 0;
}
