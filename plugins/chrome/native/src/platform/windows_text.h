// UTF-8 <-> UTF-16 at the Win32 edge, and system error texts.
#pragma once

#include <string>
#include <string_view>

#include "error.h"

namespace docbridge::platform {

// Fails on invalid UTF-8 rather than passing a replacement character on,
// so a path or argument never silently names something else.
Result<std::wstring> toWide(std::string_view utf8);
Result<std::string> fromWide(std::wstring_view wide);
// FormatMessageW's text for a Win32 error code, without the trailing CR/LF.
std::string windowsErrorText(unsigned long code);

}  // namespace docbridge::platform
