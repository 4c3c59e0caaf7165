// Text that came in a message is logged through this, so a crafted value
// cannot break a log line or forge further lines.
#pragma once

#include <string>
#include <string_view>

namespace docbridge {

// Bytes below 0x20 and 0x7F become \n, \r, \t or \xHH; every other byte,
// backslashes and UTF-8 included, is kept as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace docbridge
