// Shared by the Win32 implementations: handle casts, UTF-8 <-> UTF-16 at
// the API edge, and system error texts. The build defines NOMINMAX and
// WIN32_LEAN_AND_MEAN for every Windows source.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "native_handle.h"

namespace docbridge::platform {

inline HANDLE asHandle(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }
inline NativeHandle asNative(HANDLE h) { return reinterpret_cast<NativeHandle>(h); }

// Fails on invalid UTF-8 rather than passing a replacement character on,
// so a path or argument never silently names something else.
Result<std::wstring> toWide(std::string_view utf8);
// The same, its error wrapped as "<what>: text is not valid UTF-8", so that
// the message names what the text was for (a path, a registry key).
Result<std::wstring> toWide(std::string_view utf8, const std::string& what);
Result<std::string> fromWide(std::wstring_view wide);
// FormatMessageW's text for a Win32 error code, without the trailing CR/LF.
std::string windowsErrorText(unsigned long code);
// "<op> <path>: <windowsErrorText(err)>".
inline Error pathError(const char* op, const std::string& path, DWORD err) {
  return Error::make(std::string(op) + " " + path + ": " + windowsErrorText(err));
}
// Empty optional when the variable is unset.
std::optional<std::wstring> wideEnvironmentVariable(const wchar_t* name);

}  // namespace docbridge::platform
