#include "framing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "support/fake_streams.h"

namespace docbridge {
namespace {

using test_support::ChunkSource;
using test_support::StringSink;

std::string header(std::uint32_t length) {
  const auto h = encodeLength(length);
  return std::string(h.begin(), h.end());
}

enum class Cause { none, endOfInput, unexpectedEnd, other };

struct ReadCase {
  const char* name;
  std::deque<std::string> chunks;
  std::optional<Message> message;  // expected on success
  std::string errorText;           // expected on failure; a trailing '*' matches any rest
  Cause cause = Cause::none;
  std::optional<std::string> sourceFailure = std::nullopt;
};

TEST(ReadMessageTest, Table) {
  const std::vector<ReadCase> cases = {
      {"test message", {frame(R"({"type":"test","payload":""})")}, Message{"test", ""}, ""},
      {"byte by byte", {"\x0c", std::string(1, '\0'), std::string(1, '\0'), std::string(1, '\0'), "{\"type\"", ":\"a\"}"},
       Message{"a", ""}, ""},
      {"null body gives an empty message", {frame("null")}, Message{}, ""},
      {"member names in any case, others ignored", {frame(R"({"TYPE":"test","Payload":"x","extra":1})")},
       Message{"test", "x"}, ""},
      {"end before any byte", {}, std::nullopt, "error while reading JSON length (already read 0 bytes): EOF",
       Cause::endOfInput},
      {"end after two header bytes", {std::string("\x0a\x00", 2)}, std::nullopt,
       "error while reading JSON length (already read 2 bytes): unexpected EOF", Cause::unexpectedEnd},
      {"end right after the header", {header(10)}, std::nullopt, "failed to read json (already read 0 bytes): EOF",
       Cause::endOfInput},
      {"end after four body bytes", {header(10) + "{\"ty"}, std::nullopt,
       "failed to read json (already read 4 bytes): unexpected EOF", Cause::unexpectedEnd},
      {"empty body", {header(0)}, std::nullopt, "failed to parse json: *", Cause::other},
      {"type is a number", {frame(R"({"type":5})")}, std::nullopt,
       "failed to parse json: cannot decode a number into the \"type\" field: expected a string or null",
       Cause::other},
      {"array body", {frame("[]")}, std::nullopt,
       "failed to parse json: cannot decode an array into a message: expected an object or null", Cause::other},
      {"length over the limit", {header(maxMessageLength + 1) + "{}"}, std::nullopt,
       "message length 67108865 exceeds the limit of 67108864 bytes", Cause::none},
      {"read failure in the header", {"\x01"}, std::nullopt,
       "error while reading JSON length (already read 1 bytes): read: broken", Cause::other, "read: broken"},
      {"read failure in the body", {header(8) + "{}"}, std::nullopt,
       "failed to read json (already read 2 bytes): read: broken", Cause::other, "read: broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkSource source(c.chunks, c.sourceFailure);
    BufferedReader reader(source);
    auto got = ReadMessage(reader);
    if (c.message) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(*got, *c.message);
      continue;
    }
    ASSERT_FALSE(got.has_value());
    const std::string& text = got.error().text();
    if (c.errorText.ends_with('*')) {
      EXPECT_TRUE(text.starts_with(c.errorText.substr(0, c.errorText.size() - 1))) << text;
    } else {
      EXPECT_EQ(text, c.errorText);
    }
    EXPECT_EQ(isError(got.error(), endOfInput()), c.cause == Cause::endOfInput);
    EXPECT_EQ(isError(got.error(), unexpectedEndOfInput()), c.cause == Cause::unexpectedEnd);
    if (c.cause != Cause::none) {
      EXPECT_NE(got.error().cause(), nullptr);
    }
  }
}

TEST(ReadMessageTest, FramesFollowEachOtherAndEndCleanly) {
  ChunkSource source({frame(R"({"type":"test"})") + frame("null") + frame(R"({"type":"b","payload":"p"})")});
  BufferedReader reader(source);
  EXPECT_EQ(ReadMessage(reader).value(), (Message{"test", ""}));
  EXPECT_EQ(ReadMessage(reader).value(), Message{});
  EXPECT_EQ(ReadMessage(reader).value(), (Message{"b", "p"}));
  auto end = ReadMessage(reader);
  ASSERT_FALSE(end.has_value());
  EXPECT_TRUE(isError(end.error(), endOfInput()));
}

TEST(ReadMessageTest, LargeBodyArrivesWhole) {
  std::string payload(3 * 1024 * 1024 + 17, 'x');
  std::string body = R"({"type":"big","payload":")" + payload + "\"}";
  std::string framed = frame(body);
  std::deque<std::string> chunks;
  for (std::size_t i = 0; i < framed.size(); i += 100000) chunks.push_back(framed.substr(i, 100000));
  ChunkSource source(std::move(chunks));
  BufferedReader reader(source);
  auto got = ReadMessage(reader);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(got->Payload, payload);
}

// Records the largest single read it was asked for.
class LargestRequestSource final : public ByteSource {
 public:
  explicit LargestRequestSource(std::string data) : data_(std::move(data)) {}
  Result<std::size_t> readSome(std::span<char> dst) override {
    largest = std::max(largest, dst.size());
    std::size_t n = std::min(dst.size(), data_.size() - offset_);
    data_.copy(dst.data(), n, offset_);
    offset_ += n;
    return n;
  }
  std::size_t largest = 0;

 private:
  std::string data_;
  std::size_t offset_ = 0;
};

TEST(ReadMessageTest, ALengthThatPromisesMoreThanIsSentCostsOnlyWhatArrived) {
  LargestRequestSource source(header(maxMessageLength) + "{\"type\":");
  BufferedReader reader(source);
  auto got = ReadMessage(reader);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(), "failed to read json (already read 8 bytes): unexpected EOF");
  // The body buffer starts small and grows with the data, never at the
  // announced 64 MiB.
  EXPECT_LE(source.largest, 64U * 1024U);
}

TEST(SendTest, ReplyBytesOnTheWire) {
  StringSink sink;
  BufferedWriter writer(sink);
  ASSERT_TRUE(Send(Message("success", "v1"), writer));
  EXPECT_EQ(sink.data, std::string("\x21\x00\x00\x00", 4) + R"({"type":"success","payload":"v1"})");
  EXPECT_EQ(sink.writes, 1);  // one flush per reply, nothing left behind
}

TEST(SendTest, FailuresNameTheStepThatFailed) {
  struct Case {
    const char* name;
    std::size_t payloadSize;
    bool failBefore;  // the sink already failed on an earlier reply
    std::string text;
    bool keepsCause;
  };
  const std::vector<Case> cases = {
      {"small reply fails at the flush", 2, false, "failed to flush writer: write: broken pipe", false},
      {"large reply fails while writing the body", 10000, false, "failed to send json: write: broken pipe", true},
      {"earlier failure fails the length", 2, true, "failed to send length of json: write: broken pipe", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringSink sink;
    sink.failing = "write: broken pipe";
    BufferedWriter writer(sink);
    if (c.failBefore) {
      ASSERT_FALSE(Send(Message("a", "b"), writer));
    }
    auto sent = Send(Message("success", std::string(c.payloadSize, 'p')), writer);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().text(), c.text);
    EXPECT_EQ(sent.error().cause() != nullptr, c.keepsCause);
  }
}

}  // namespace
}  // namespace docbridge
