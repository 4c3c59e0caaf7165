// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past
// U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace docbridge {

// The offset of the first byte that does not start a valid UTF-8 sequence, or
// text.size() when all of it is valid.
std::size_t firstInvalidUtf8(std::string_view text);

}  // namespace docbridge
