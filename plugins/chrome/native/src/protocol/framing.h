// Length-prefixed frames on standard input and output: a 4-byte
// little-endian body length, then the JSON body.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "byte_stream.h"
#include "errors.h"
#include "message.h"

namespace docbridge {

// End of input before any byte of a read arrived: the clean end.
const Error& endOfInput();
// End of input part-way through a read.
const Error& unexpectedEndOfInput();

// Browsers send at most 64 MiB to a host; a larger length is refused before
// anything is allocated for it.
inline constexpr std::uint32_t maxMessageLength = 64U * 1024U * 1024U;

// The 4-byte little-endian length that starts a frame, and back.
std::array<char, 4> encodeLength(std::uint32_t length);
std::uint32_t decodeLength(const std::array<char, 4>& header);
// A whole frame: the length of `body`, then `body`.
std::string frame(std::string_view body);

// Blocks until a whole frame arrived or the input failed.
Result<Message> ReadMessage(BufferedReader& reader);

// Encodes the message, writes one frame and flushes it; a failure is
// returned for the caller to handle (the host's replies go through
// Send(Session&, ...) in session.h, which ends the process instead).
Status Send(const Message& msg, BufferedWriter& writer);

}  // namespace docbridge
