// The record exchanged with the browser and its JSON form.
#pragma once

#include <string>
#include <string_view>

#include "errors.h"

namespace docbridge {

class BufferedWriter;

struct Message {
  std::string Type;
  std::string Payload;

  // Encodes the record, writes one frame and flushes it.
  Status Send(BufferedWriter& writer) const;

  bool operator==(const Message&) const = default;
};

// Decodes one JSON body. null gives an empty message; an object fills Type
// and Payload from members named "type" and "payload" in any letter case
// (the later one wins), whose values must be strings or null; other members
// are ignored whatever they hold. Anything else fails.
Result<Message> decodeMessage(std::string_view body);

// Compact JSON: {"type":...,"payload":...}, in that order.
std::string encodeMessage(const Message& msg);

}  // namespace docbridge
