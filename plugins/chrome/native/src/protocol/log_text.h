// Text that came from outside (a message, an error of the system or of a
// started program) is logged through this, so a crafted value can neither
// break a log line, forge further lines, nor make the log file grow by more
// than a bounded amount per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace docbridge {

// Values longer than this many bytes are cut.
inline constexpr std::size_t loggedValueLimit = 1024;

// `text` as it goes into a log line:
// - longer than loggedValueLimit bytes: cut to at most that many, at a UTF-8
//   character boundary (never inside a well-formed sequence), and followed
//   by "[...]";
// - bytes below 0x20 and 0x7F become \n, \r, \t or \xHH;
// - the line breaks of Unicode that some viewers honour, U+0085 (NEL),
//   U+2028 and U+2029, become \u0085, \u2028 and \u2029;
// every other byte (backslashes, other UTF-8, bytes that are not
// well-formed UTF-8) is kept as it is. The result is at most about four
// times loggedValueLimit bytes.
std::string loggedValue(std::string_view text);

}  // namespace docbridge
