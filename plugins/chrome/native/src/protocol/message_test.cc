#include "message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  const char* name;
  std::string body;
  std::optional<Message> message;  // nullopt: decoding fails
  std::string errorText = "";      // checked when not empty
};

TEST(DecodeMessageTest, Table) {
  const std::vector<DecodeCase> cases = {
      {"plain", R"({"type":"test","payload":"x"})", Message{"test", "x"}},
      {"white space around", " \t\r\n{ \"type\" : \"t\" }\n ", Message{"t", ""}},
      {"null", "null", Message{}},
      {"null with white space", "  null\n", Message{}},
      {"empty object", "{}", Message{}},
      {"case-insensitive names, others ignored", R"({"TYPE":"test","Payload":"x","extra":1})", Message{"test", "x"}},
      {"later value wins", R"({"type":"a","TyPe":"b","type":"c"})", Message{"c", ""}},
      {"null keeps an earlier value", R"({"type":"a","TYPE":null})", Message{"a", ""}},
      {"null field stays empty", R"({"type":null,"payload":null})", Message{}},
      {"names are not trimmed or partial", R"({"type ":"a","typ":"b","types":"c"})", Message{}},
      {"escapes and UTF-8", R"({"type":"t","payload":"a\"b\\c\u00e9\ud83d\ude00\n"})",
       Message{"t", "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80\n"}},
      {"ignored members may hold anything", R"({"x":{"a":[1,2,{"b":null}]},"y":[true,false],"type":"t","z":-1.5e3})",
       Message{"t", ""}},
      {"nested type member is not the field", R"({"inner":{"type":"no"},"payload":"p"})", Message{"", "p"}},
      {"empty body", "", std::nullopt},
      {"white space only", "  ", std::nullopt},
      {"syntax error", R"({"type":"a",})", std::nullopt},
      {"trailing data", R"({"type":"a"} {})", std::nullopt},
      {"trailing garbage", "null x", std::nullopt},
      {"byte order mark", "\xEF\xBB\xBFnull", std::nullopt},
      {"unterminated", R"({"type":"a")", std::nullopt},
      {"type is a number", R"({"type":5})", std::nullopt,
       "cannot decode a number into the \"type\" field: expected a string or null"},
      {"payload is an object", R"({"payload":{}})", std::nullopt,
       "cannot decode an object into the \"payload\" field: expected a string or null"},
      {"Type is an array", R"({"Type":["x"]})", std::nullopt,
       "cannot decode an array into the \"type\" field: expected a string or null"},
      {"payload is a boolean", R"({"payload":true})", std::nullopt,
       "cannot decode a boolean into the \"payload\" field: expected a string or null"},
      {"array", "[]", std::nullopt, "cannot decode an array into a message: expected an object or null"},
      {"string", R"("test")", std::nullopt, "cannot decode a string into a message: expected an object or null"},
      {"number", "5", std::nullopt, "cannot decode a number into a message: expected an object or null"},
      {"true", "true", std::nullopt, "cannot decode a boolean into a message: expected an object or null"},
      {"invalid UTF-8 in a string", "{\"type\":\"\xFF\"}", std::nullopt, "invalid JSON at byte 9: invalid UTF-8"},
      {"overlong UTF-8", "{\"type\":\"\xC0\xAF\"}", std::nullopt},
      {"UTF-8 encoded surrogate", "{\"type\":\"\xED\xA0\x80\"}", std::nullopt},
      {"UTF-8 past U+10FFFF", "{\"type\":\"\xF4\x90\x80\x80\"}", std::nullopt},
      {"truncated UTF-8", "{\"type\":\"\xE2\x82\"}", std::nullopt},
      {"control character in a string", "{\"type\":\"a\nb\"}", std::nullopt},
      {"control characters the parser's fast scan misses", "{\"payload\":\"" + std::string(40, 'a') + "\x1B\"}",
       std::nullopt, "invalid JSON at byte 52: control character 0x1B"},
      {"0x1F after sixteen bytes", "{\"payload\":\"" + std::string(16, 'a') + "\x1F" + std::string(16, 'a') + "\"}",
       std::nullopt},
      {"control character outside a string", "{\"type\":\"t\"\x1A}", std::nullopt},
      {"DEL is allowed", "{\"type\":\"a\x7F\"}", Message{"a\x7F", ""}},
      {"syntax error names the byte", R"({"type" "a"})", std::nullopt,
       "invalid JSON at byte 8: missing a colon after a name of object member"},

      // A NUL byte is not the end of the text.
      {"NUL after the value", "{\"type\":\"test\"} \0"s, std::nullopt,
       "invalid JSON at byte 16: control character 0x00"},
      {"NUL and more after the value", "{\"type\":\"test\"} \0{\"type\":\"x\"}"s, std::nullopt},
      {"NUL right after the value", "null\0"s, std::nullopt},
      {"NUL before the value", "\0null"s, std::nullopt},
      {"NUL only", "\0"s, std::nullopt},
      {"NUL inside a string", "{\"type\":\"te\0st\"}"s, std::nullopt},
      {"NUL between members", "{\"type\":\"t\",\0\"payload\":\"p\"}"s, std::nullopt},

      // An escaped lone UTF-16 surrogate reads as U+FFFD; pairs stay pairs.
      {"lone high surrogate", R"({"type":"t","payload":"a\uD800b"})", Message{"t", "a\xEF\xBF\xBD" "b"}},
      {"lone low surrogate", R"({"type":"t","payload":"a\udfffb"})", Message{"t", "a\xEF\xBF\xBD" "b"}},
      {"high surrogate ends the string", R"({"type":"\uDBFF"})", Message{"\xEF\xBF\xBD", ""}},
      {"low before high", R"({"payload":"\uDC00\uD800"})", Message{"", "\xEF\xBF\xBD\xEF\xBF\xBD"}},
      {"high, then a pair", R"({"payload":"\uD800\uD83D\uDE00"})", Message{"", "\xEF\xBF\xBD\xF0\x9F\x98\x80"}},
      {"high before another escape", R"({"payload":"\uD800\u0041\uD800\n"})",
       Message{"", "\xEF\xBF\xBD" "A\xEF\xBF\xBD\n"}},
      {"escaped backslash before u is not an escape", R"({"payload":"\\uD800\\\uD800"})",
       Message{"", "\\uD800\\\xEF\xBF\xBD"}},
      {"lone surrogate in a member name", R"({"\uD800type":"x","typ\uDC00":"y","type":"t"})", Message{"t", ""}},
      {"lone surrogate in an ignored member", R"({"x":["\uDC00",{"\uD800":"\uD800"}],"payload":"p"})",
       Message{"", "p"}},
      {"lone surrogate escape with bad hex", R"({"payload":"\uD800\uZZZZ"})", std::nullopt},

      // A number is checked against JSON's grammar only, never converted:
      // whatever its value, it is ignored like any other member.
      {"largest double in an ignored member", R"({"x":[1.7976931348623157e308,-5e-324,1e-400],"type":"t"})",
       Message{"t", ""}},
      {"number past the largest double", R"({"type":"test","x":1e400})", Message{"test", ""}},
      {"zero with a huge exponent", R"({"x":0e400,"type":"t"})", Message{"t", ""}},
      {"negative zero past the largest exponent", R"({"x":-0e309,"type":"t"})", Message{"t", ""}},
      {"400 nines with a negative exponent", R"({"x":)" + std::string(400, '9') + R"(e-400,"type":"t"})",
       Message{"t", ""}},
      {"400 digits", R"({"x":[-)" + std::string(400, '7') + "," + std::string(400, '1') + R"(.5],"type":"t"})",
       Message{"t", ""}},
      {"long significand past the largest double", R"({"x":[148623157.8e308],"type":"t"})", Message{"t", ""}},
      {"exponent of many digits", R"({"x":[1E+)" + std::string(30, '9') + ",2e-" + std::string(30, '9') +
                                      R"(],"type":"t"})",
       Message{"t", ""}},
      {"zero with an exponent", R"({"x":[0E00007,-0.0e-5],"type":"t"})", Message{"t", ""}},
      {"numbers at the end of containers", R"({"x":[1e999],"y":{"z":-1E+999},"type":"t","w":1e999})",
       Message{"t", ""}},
      {"a huge number is still a number at the top", "1e400", std::nullopt,
       "cannot decode a number into a message: expected an object or null"},
      {"a huge number is still a number in a field", R"({"type":-1e400})", std::nullopt,
       "cannot decode a number into the \"type\" field: expected a string or null"},
      {"leading zero", R"({"x":01,"type":"t"})", std::nullopt},
      {"negative leading zero", R"({"x":-01,"type":"t"})", std::nullopt},
      {"bare fraction", R"({"x":1.,"type":"t"})", std::nullopt,
       "invalid JSON at byte 7: miss fraction part in number"},
      {"fraction without an integer", R"({"x":.5,"type":"t"})", std::nullopt},
      {"negative fraction without an integer", R"({"x":-.5,"type":"t"})", std::nullopt},
      {"point before the exponent", R"({"x":1.e5,"type":"t"})", std::nullopt},
      {"exponent without digits", R"({"x":1e,"type":"t"})", std::nullopt,
       "invalid JSON at byte 7: miss exponent in number"},
      {"exponent sign without digits", R"({"x":1e+,"type":"t"})", std::nullopt},
      {"two exponent signs", R"({"x":1E+-2,"type":"t"})", std::nullopt},
      {"huge number then an exponent without digits", R"({"x":1e400e,"type":"t"})", std::nullopt},
      {"minus alone", R"({"x":-,"type":"t"})", std::nullopt, "invalid JSON at byte 6: invalid value"},
      {"two minus signs", R"({"x":--1,"type":"t"})", std::nullopt},
      {"plus sign", R"({"x":+1,"type":"t"})", std::nullopt},
      {"hexadecimal", R"({"x":0x10,"type":"t"})", std::nullopt},
      {"NaN", R"({"x":NaN,"type":"t"})", std::nullopt},
      {"Infinity", R"({"x":Infinity,"type":"t"})", std::nullopt},
      {"minus Infinity", R"({"x":-Infinity,"type":"t"})", std::nullopt},
      {"number followed by a letter", R"({"x":1x,"type":"t"})", std::nullopt},
      {"numbers without a comma", R"({"x":[1 2],"type":"t"})", std::nullopt},
      {"number cut by the end", R"({"type":"t","x":1e)", std::nullopt},
      {"number at the very end", "-", std::nullopt},

      // A long field keeps the body's buffer; both fields must come out whole.
      {"long type, short payload", R"({"payload":"p","type":")" + std::string(100, 'a') + R"("})",
       Message{std::string(100, 'a'), "p"}},
      {"long payload after the type", R"({"type":"t","payload":")" + std::string(100, 'b') + R"("})",
       Message{"t", std::string(100, 'b')}},
      {"long escaped payload", R"({"type":"t","payload":")" + std::string(50, 'c') + R"(\n\u00e9"})",
       Message{"t", std::string(50, 'c') + "\n\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = decodeMessage(c.body);
    if (c.message) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(*got, *c.message);
    } else {
      ASSERT_FALSE(got.has_value()) << got->Type;
      EXPECT_FALSE(got.error().text().empty());
      if (!c.errorText.empty()) {
        EXPECT_EQ(got.error().text(), c.errorText);
      }
    }
  }
}

// The parser reads whole sixteen-byte blocks; with the sanitizers on, a body of
// any length in a buffer of exactly its size must be read inside that buffer.
// (decodeMessage makes room itself.)
TEST(DecodeMessageTest, EveryLengthAroundTheParsersBlocks) {
  for (std::size_t length = 0; length <= 70; ++length) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    std::string body = R"({"type":"t","payload":")" + text + R"("})";
    body.shrink_to_fit();
    auto got = decodeMessageInPlace(body);
    ASSERT_TRUE(got.has_value()) << got.error().text();
    EXPECT_EQ(*got, (Message{"t", text}));
    std::string padded = "null" + std::string(length, ' ');
    padded.shrink_to_fit();
    EXPECT_TRUE(decodeMessageInPlace(padded).has_value());
  }
}

// Arrays and objects opened one inside the other: `levels` in all, the
// message's own object counted, the innermost in an ignored member.
std::string nestedArrays(std::size_t levels) {
  return R"({"type":"t","deep":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}
std::string nestedObjects(std::size_t levels) {
  std::string body = R"({"deep":)";
  for (std::size_t i = 2; i < levels; ++i) body += R"({"a":)";
  return body + "{}" + std::string(levels - 2, '}') + R"(,"type":"u"})";
}

TEST(DecodeMessageTest, NestingUpToTenThousandLevels) {
  const std::string tooDeep = "nesting deeper than 10000 levels";
  for (auto nested : {nestedArrays, nestedObjects}) {
    auto deepest = decodeMessage(nested(10'000));
    ASSERT_TRUE(deepest.has_value()) << deepest.error().text();
    EXPECT_FALSE(deepest->Type.empty());

    auto deeper = decodeMessage(nested(10'001));
    ASSERT_FALSE(deeper.has_value());
    EXPECT_EQ(deeper.error().text(), tooDeep);
  }
  // Wherever the nesting is: in a member after the fields, mixed, unclosed.
  std::string mixed = R"({"type":"t","payload":"p","x":[)";
  for (int i = 0; i < 5'000; ++i) mixed += R"({"a":[)";
  auto refused = decodeMessage(mixed);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), tooDeep);
  // A syntax error found first is reported first.
  auto broken = decodeMessage(R"({"type":"t",} )" + std::string(20'000, '['));
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().text(), tooDeep);
}

// A body as long as a frame may be, all opening brackets, ends at the limit
// rather than reading on: the parser's stack never holds more than the limit.
TEST(DecodeMessageTest, ABodyOfBracketsIsRefusedAtTheLimit) {
  const std::size_t size = 64 << 20;
  std::string brackets = R"({"type":"t","x":)";
  brackets.resize(size, '[');
  auto got = decodeMessageInPlace(brackets);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(), "nesting deeper than 10000 levels");

  std::string arrays(size, '[');
  EXPECT_FALSE(decodeMessageInPlace(arrays).has_value());
}

TEST(EncodeMessageTest, CompactTypeThenPayloadWithStandardEscaping) {
  const std::vector<std::pair<Message, std::string>> cases = {
      {{"success", "v1"}, R"({"type":"success","payload":"v1"})"},
      {{}, R"({"type":"","payload":""})"},
      {{"error", "a\"b\\c\n\t\x01"}, R"({"type":"error","payload":"a\"b\\c\n\t\u0001"})"},
      {{"t", "\xC3\xA9"}, "{\"type\":\"t\",\"payload\":\"\xC3\xA9\"}"},
      {{"t", "bad\xFF"}, "{\"type\":\"t\",\"payload\":\"bad\xEF\xBF\xBD\"}"},
  };
  for (const auto& [msg, json] : cases) {
    EXPECT_EQ(encodeMessage(msg), json);
    if (msg.Payload.find('\xFF') == std::string::npos) {
      EXPECT_EQ(decodeMessage(json).value(), msg);
    }
  }
}

}  // namespace
}  // namespace docbridge
