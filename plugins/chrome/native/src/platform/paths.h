// Paths as text: the separator, joining, and comparing two paths as the
// system does.
#pragma once

#include <string>
#include <string_view>

namespace docbridge::platform {

// Whether two paths name the same file the way the system compares names:
// on Windows made full and compared ignoring case, elsewhere byte for byte.
bool sameFilePath(const std::string& a, const std::string& b);

constexpr char pathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif
// On Windows a path starting with two separators names a network share.
constexpr bool leadingSeparatorPairNamesShare =
#ifdef _WIN32
    true;
#else
    false;
#endif
// What the file name of a program ends in.
constexpr std::string_view executableSuffix =
#ifdef _WIN32
    ".exe";
#else
    "";
#endif
constexpr bool isPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}
// `base` joined with `name` by the platform's separator, with runs of
// separators in `base` collapsed (a leading pair on Windows names a network
// share and stays).
std::string joinPath(std::string_view base, std::string_view name);

}  // namespace docbridge::platform
