// The bytes JSON text may hold at all (RFC 8259): UTF-8 (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF) without control
// characters, bar tab, line feed and carriage return as white space.
#pragma once

#include <cstddef>
#include <string_view>

namespace docbridge {

// The offset of the first byte that cannot be part of JSON text, or
// text.size() when there is none.
std::size_t firstByteOutsideJsonText(std::string_view text);

}  // namespace docbridge
