// JSON text written by the host and its tools.
#pragma once

#include <string>
#include <string_view>

namespace docbridge {

// A JSON string literal with standard escaping; invalid UTF-8 becomes U+FFFD
// rather than failing.
std::string jsonString(std::string_view text);

}  // namespace docbridge
