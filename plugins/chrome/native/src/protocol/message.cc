#include "message.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "ascii.h"
#include "json_text.h"

namespace docbridge {
namespace {

using Json = nlohmann::json;

// Streams the body through the parser without building a document, so a
// deeply nested value in an ignored member costs a counter, not a tree.
class MessageDecoder final : public nlohmann::json_sax<Json> {
 public:
  explicit MessageDecoder(Message& msg) : msg_(msg) {}

  const std::string& error() const { return error_; }

  bool null() override {
    // At the top a null leaves the message empty; for a field it keeps
    // whatever the field holds.
    return true;
  }
  bool boolean(bool) override { return scalar("a boolean"); }
  bool number_integer(number_integer_t) override { return scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
  bool string(string_t& value) override {
    if (depth_ == 0) return refuseTop("a string");
    if (depth_ == 1 && field_ != nullptr) *field_ = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return scalar("binary data"); }

  bool start_object(std::size_t) override {
    if (!enter("an object")) return false;
    ++depth_;
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 1) field_ = fieldNamed(name);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (!enter("an array")) return false;
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string_view what = ex.what();
    if (auto close = what.find("] "); !what.empty() && what.front() == '[' && close != std::string_view::npos) {
      what.remove_prefix(close + 2);
    }
    error_ = what;
    return false;
  }

 private:
  std::string* fieldNamed(std::string_view name) {
    if (name == "type") return &msg_.Type;
    if (name == "payload") return &msg_.Payload;
    if (equalsIgnoringAsciiCase(name, "type")) return &msg_.Type;
    if (equalsIgnoringAsciiCase(name, "payload")) return &msg_.Payload;
    return nullptr;
  }

  bool scalar(const char* what) {
    if (depth_ == 0) return refuseTop(what);
    if (depth_ == 1 && field_ != nullptr) return refuseField(what);
    return true;
  }
  bool enter(const char* what) {
    if (depth_ == 0) return std::string_view(what) == "an object" ? true : refuseTop(what);
    if (depth_ == 1 && field_ != nullptr) return refuseField(what);
    return true;
  }
  bool refuseTop(const char* what) {
    error_ = std::string("cannot decode ") + what + " into a message: expected an object or null";
    return false;
  }
  bool refuseField(const char* what) {
    error_ = std::string("cannot decode ") + what + " into the \"" + (field_ == &msg_.Type ? "type" : "payload") +
             "\" field: expected a string or null";
    return false;
  }

  Message& msg_;
  std::string* field_ = nullptr;
  std::uint64_t depth_ = 0;
  std::string error_;
};

}  // namespace

Result<Message> decodeMessage(std::string_view body) {
  // JSON text is one value with optional white space around it; a byte
  // order mark is not white space.
  if (body.starts_with("\xEF\xBB\xBF")) return fail("invalid character: byte order mark before the value");
  Message msg;
  MessageDecoder decoder(msg);
  bool ok = Json::sax_parse(body.begin(), body.end(), &decoder, nlohmann::detail::input_format_t::json, true);
  if (!ok) return fail(decoder.error().empty() ? std::string("invalid JSON") : decoder.error());
  return msg;
}

std::string encodeMessage(const Message& msg) {
  return "{\"type\":" + jsonString(msg.Type) + ",\"payload\":" + jsonString(msg.Payload) + "}";
}

}  // namespace docbridge
