// Length-prefixed frames on standard input and output: a 4-byte
// little-endian body length, then the JSON body.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "error.h"
#include "message.h"

namespace docbridge {

// End of input before any byte of a read arrived: the clean end.
const Error& endOfInput();
// End of input part-way through a read.
const Error& unexpectedEndOfInput();

// Browsers send at most 64 MiB to a host; a larger length is refused before
// anything is allocated for it.
inline constexpr std::uint32_t maxMessageLength = 64U * 1024U * 1024U;

// Blocks until a whole frame arrived or the input failed.
Result<Message> ReadMessage(BufferedReader& reader);

}  // namespace docbridge
