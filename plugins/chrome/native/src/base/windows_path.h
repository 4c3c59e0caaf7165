// Windows path rules the host needs on every system: a registry value read on
// Windows is checked by the same code the Linux tests run.
#pragma once

#include <string_view>

namespace docbridge {

template <class Char>
constexpr bool isWindowsPathSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// "C:\..." or a network path "\\server\share\...". Not "C:name" (relative to
// the drive's current folder) nor "\name" (relative to the current drive).
template <class Char>
constexpr bool isAbsoluteWindowsPath(std::basic_string_view<Char> path) {
  return (path.size() >= 3 && path[1] == Char(':') && isWindowsPathSeparator(path[2])) ||
         (path.size() >= 2 && isWindowsPathSeparator(path[0]) && isWindowsPathSeparator(path[1]));
}

}  // namespace docbridge
