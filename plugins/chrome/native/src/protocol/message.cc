#include "message.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// SSE2 is part of every x86-64 processor; it lets the parser step over the
// bytes of a string and over white space sixteen at a time.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "ascii.h"
#include "json_bytes.h"
#include "json_text.h"

namespace docbridge {
namespace {

// In place (the body is the parser's output buffer, so strings without
// escapes are never copied), without recursion (deep nesting costs a few bytes
// per level on the heap, not a stack frame), and with numbers handed over as
// text, read by the grammar alone (see ParseNumber below). The bytes of the body are checked beforehand
// (firstByteOutsideJsonText), not by the parser: its UTF-8 validation turns
// off its sixteen-bytes-at-a-time string scan, and that scan lets control
// characters 0x1A-0x1F through. It stops after the one value and what follows
// is checked here, not by the parser, which takes a NUL byte for the end.
constexpr unsigned parseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag;

bool isJsonWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The code unit of a \uXXXX escape starting at text[at], or -1.
int escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Browsers' serializers write a lone UTF-16 surrogate as an escape (valid
// JSON syntax, but no character); it reads as U+FFFD. The escape is rewritten
// to \uFFFD in the text, which keeps every offset. A backslash outside a
// string makes the text invalid anyway, so escapes are found by pairing
// backslashes from the start.
void replaceLoneSurrogateEscapes(std::string& body) {
  const std::string_view text = body;
  std::size_t at = text.find('\\');
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const int unit = escapedUnit(text, at);
    std::size_t next = at + 2;
    if (unit >= 0) {
      next = at + 6;
      if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, next))) {
        next += 6;
      } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
        std::memcpy(body.data() + at + 2, "FFFD", 4);
      }
    }
    at = text.find('\\', next);
  }
}

// Each level of arrays and objects costs the parser and the handler a few
// bytes; bounding the depth keeps a message's cost near its size. The same
// bound as Go's encoding/json (RFC 8259 section 9 lets a parser set one).
constexpr std::uint64_t maxNesting = 10'000;

// Applies the message rules to the parse events. Strings arrive as views into
// the body, which stay valid after the parse: each is decoded within the
// bytes of its own literal.
class MessageHandler final : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MessageHandler> {
 public:
  std::string_view type;
  std::string_view payload;
  std::string error;

  // At the top a null leaves the message empty; for a field it keeps
  // whatever the field holds.
  bool Null() { return true; }
  bool Bool(bool) { return scalar("a boolean"); }
  // Only the number's syntax matters, never its value.
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return scalar("a number"); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (depth_ == 0) return refuseTop("a string");
    if (depth_ == 1 && field_ != nullptr) *field_ = std::string_view(text, length);
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (depth_ == 1) field_ = fieldNamed(std::string_view(text, length));
    return true;
  }
  bool StartObject() { return enter("an object"); }
  bool EndObject(rapidjson::SizeType) { return leave(); }
  bool StartArray() { return enter("an array"); }
  bool EndArray(rapidjson::SizeType) { return leave(); }

 private:
  std::string_view* fieldNamed(std::string_view name) {
    if (equalsIgnoringAsciiCase(name, "type")) return &type;
    if (equalsIgnoringAsciiCase(name, "payload")) return &payload;
    return nullptr;
  }

  bool scalar(const char* what) {
    if (depth_ == 0) return refuseTop(what);
    if (depth_ == 1 && field_ != nullptr) return refuseField(what);
    return true;
  }
  bool enter(const char* what) {
    if (depth_ == 0 && std::string_view(what) != "an object") return refuseTop(what);
    if (depth_ == 1 && field_ != nullptr) return refuseField(what);
    if (depth_ == maxNesting) {
      error = "nesting deeper than " + std::to_string(maxNesting) + " levels";
      return false;
    }
    ++depth_;
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  bool refuseTop(const char* what) {
    error = std::string("cannot decode ") + what + " into a message: expected an object or null";
    return false;
  }
  bool refuseField(const char* what) {
    error = std::string("cannot decode ") + what + " into the \"" + (field_ == &type ? "type" : "payload") +
            "\" field: expected a string or null";
    return false;
  }

  std::string_view* field_ = nullptr;
  std::uint64_t depth_ = 0;
};

Error syntaxError(std::size_t offset, std::string_view what) {
  return Error::make("invalid JSON at byte " + std::to_string(offset) + ": " + std::string(what));
}

std::string hexByte(unsigned char byte) {
  return {'0', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
}

// The library's sentence ("Missing a name for object member.") as a clause.
std::string clause(rapidjson::ParseErrorCode code) {
  std::string text = rapidjson::GetParseError_En(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (!text.empty()) text.front() = asciiLower(text.front());
  return text;
}

}  // namespace
}  // namespace docbridge

// The parser's own number reading computes the value as it goes and refuses a
// number whose value is beyond a double (kParseErrorNumberTooBig: 1e400, 0e400,
// or 400 digits), even when it hands numbers over as text. This reading, for
// this parser, this stream and this handler only, checks JSON's grammar
// (RFC 8259 section 6) and nothing else:
//   number = [ minus ] int [ frac ] [ exp ]
//   int = zero / ( digit1-9 *DIGIT )
// with the parser's error codes at the same offsets, so a bad number fails as
// before. An explicit specialization may name the private member (C++20
// [temp.spec.general]); should the parser's flags or types ever stop matching
// it, the library's reading returns and the decoder tests with 1e400 fail.
template <>
template <>
void rapidjson::Reader::ParseNumber<docbridge::parseFlags, rapidjson::InsituStringStream, docbridge::MessageHandler>(
    rapidjson::InsituStringStream& is, docbridge::MessageHandler& handler) {
  const char* const start = is.src_;
  const auto digits = [&is] {
    std::size_t count = 0;
    for (; is.Peek() >= '0' && is.Peek() <= '9'; ++count) is.Take();
    return count;
  };
  if (is.Peek() == '-') is.Take();
  if (is.Peek() == '0') {
    is.Take();
  } else if (digits() == 0) {
    return SetParseError(kParseErrorValueInvalid, is.Tell());
  }
  if (is.Peek() == '.') {
    is.Take();
    if (digits() == 0) return SetParseError(kParseErrorNumberMissFraction, is.Tell());
  }
  if (is.Peek() == 'e' || is.Peek() == 'E') {
    is.Take();
    if (is.Peek() == '+' || is.Peek() == '-') is.Take();
    if (digits() == 0) return SetParseError(kParseErrorNumberMissExponent, is.Tell());
  }
  if (!handler.RawNumber(start, static_cast<SizeType>(is.src_ - start), false)) {
    SetParseError(kParseErrorTermination, static_cast<std::size_t>(start - is.head_));
  }
}

namespace docbridge {

// The parser reads sixteen aligned bytes at a time up to the block that holds
// the terminating NUL, so the buffer must reach the end of that block; a
// capacity of at least 31 also keeps the text out of the string object itself,
// whose alignment is only eight.
std::size_t decodeCapacity(std::size_t bodySize) {
  return std::max<std::size_t>(32, (bodySize + 1 + 15) / 16 * 16) - 1;
}

Result<Message> decodeMessageInPlace(std::string& body) {
  // JSON text is one value with optional white space around it; a byte
  // order mark is not white space.
  if (body.starts_with("\xEF\xBB\xBF")) return fail("invalid character: byte order mark before the value");
  if (const std::size_t bad = firstByteOutsideJsonText(body); bad != body.size()) {
    const auto byte = static_cast<unsigned char>(body[bad]);
    return fail(syntaxError(bad, byte < 0x20 ? "control character " + hexByte(byte) : std::string("invalid UTF-8")));
  }
  replaceLoneSurrogateEscapes(body);
  if (body.capacity() < decodeCapacity(body.size())) body.reserve(decodeCapacity(body.size()));

  MessageHandler handler;
  rapidjson::InsituStringStream stream(body.data());
  rapidjson::Reader reader;
  reader.Parse<parseFlags>(stream, handler);
  if (reader.HasParseError()) {
    if (!handler.error.empty()) return fail(handler.error);
    return fail(syntaxError(reader.GetErrorOffset(), clause(reader.GetParseErrorCode())));
  }
  std::size_t end = stream.Tell();
  while (end < body.size() && isJsonWhiteSpace(body[end])) ++end;
  if (end != body.size()) return fail(syntaxError(end, clause(rapidjson::kParseErrorDocumentRootNotSingular)));
  return Message{std::string(handler.type), std::string(handler.payload)};
}

Result<Message> decodeMessage(std::string_view body) {
  std::string text;
  text.reserve(decodeCapacity(body.size()));
  text = body;
  return decodeMessageInPlace(text);
}

std::string encodeMessage(const Message& msg) {
  return "{\"type\":" + jsonString(msg.Type) + ",\"payload\":" + jsonString(msg.Payload) + "}";
}

}  // namespace docbridge
