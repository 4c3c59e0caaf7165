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

// `text` with every character that can steer a terminal, break a line or
// reorder it on screen written as an escape, and everything else
// (backslashes too) as it is:
// - C0 controls and DEL become \n, \r, \t or \xHH;
// - C1 controls (U+0080..U+009F), the line breaks of Unicode that some
//   viewers honour (U+2028, U+2029) and the characters that make a viewer
//   show text in another order than it has (the bidirectional controls
//   U+202A..U+202E and U+2066..U+2069, and the marks U+200E, U+200F and
//   U+061C) become \u and the code point's four hex digits (\u0085,
//   \u2028, \u202E, \u200F);
// - a byte that is not part of well-formed UTF-8 becomes \xHH.
// The result is well-formed UTF-8 and escaping it again changes nothing.
// Every text from outside that doctor prints goes through this too.
std::string escapedText(std::string_view text);

// `text` cut as the log cuts it, and not escaped: at most loggedValueLimit
// bytes of it, cut at a UTF-8 character boundary (never inside a well-formed
// sequence) and followed by "[...]" when it is longer. For text that is
// escaped later, at output (doctor --link shows the log's lines so).
std::string boundedText(std::string_view text);

// `text` as it goes into a log line: escapedText(boundedText(text)). The
// result is at most about four times loggedValueLimit bytes.
std::string loggedValue(std::string_view text);

}  // namespace docbridge
