// The record exchanged with the browser and its JSON form.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "errors.h"

namespace docbridge {

// The types of the requests the host answers and of its replies, compared
// byte for byte.
namespace messageType {
inline constexpr std::string_view test = "test";
inline constexpr std::string_view openMsLink = "open-ms-link";
inline constexpr std::string_view planLink = "plan-link";
inline constexpr std::string_view openFolder = "open-folder";
inline constexpr std::string_view showInFolder = "show-in-folder";
inline constexpr std::string_view planFolder = "plan-folder";
inline constexpr std::string_view planShow = "plan-show";
inline constexpr std::string_view linkPlan = "link-plan";
inline constexpr std::string_view success = "success";
inline constexpr std::string_view error = "error";
inline constexpr std::string_view timeout = "timeout";
}  // namespace messageType

// The requests the host answers, one reply each, in the order of its
// dispatch table; it ignores every other type.
inline constexpr std::array<std::string_view, 7> answeredTypes = {
    messageType::test,       messageType::openMsLink,   messageType::planLink, messageType::openFolder,
    messageType::showInFolder, messageType::planFolder, messageType::planShow};

// Written to the wire by Send and read from it by ReadMessage (framing.h).
struct Message {
  std::string Type;
  std::string Payload;

  bool operator==(const Message&) const = default;
};

// Decodes one JSON body (RFC 8259, strict UTF-8). null gives an empty
// message; an object fills Type and Payload from members named "type" and
// "payload" in any letter case (the later one wins), whose values must be
// strings or null; other members are ignored whatever they hold (a number is
// checked by its grammar only, never converted). An escaped lone UTF-16
// surrogate reads as U+FFFD. Nesting deeper than 10000 levels of arrays and
// objects fails, wherever it is. Anything else fails.
Result<Message> decodeMessage(std::string_view body);

// The same, decoding in the body's own buffer (its text is overwritten), so
// nothing but the two fields is allocated when the capacity is at least
// decodeCapacity(body.size()).
Result<Message> decodeMessageInPlace(std::string& body);
std::size_t decodeCapacity(std::size_t bodySize);

// Compact JSON: {"type":...,"payload":...}, in that order.
std::string encodeMessage(const Message& msg);

}  // namespace docbridge
