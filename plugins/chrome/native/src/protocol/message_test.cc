#include "message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge {
namespace {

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
      {"invalid UTF-8 in a string", "{\"type\":\"\xFF\"}", std::nullopt},
      {"control character in a string", "{\"type\":\"a\nb\"}", std::nullopt},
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

TEST(DecodeMessageTest, DeepNestingInAnIgnoredMemberDoesNotCrash) {
  const std::size_t depth = 1'000'000;
  std::string body = R"({"type":"t","deep":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  auto got = decodeMessage(body);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->Type, "t");

  std::string objects = R"({"deep":)";
  for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(depth, '}') + R"(,"type":"u"})";
  auto nested = decodeMessage(objects);
  ASSERT_TRUE(nested.has_value()) << nested.error().text();
  EXPECT_EQ(nested->Type, "u");

  // Unbalanced nesting is a clean error, not a crash.
  EXPECT_FALSE(decodeMessage(std::string(depth, '[')).has_value());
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
