/*
 * Writes the program's error lines, and after a usage mistake its usage text, to standard error.
 */
#include "install_invocation.h"

#include <cstdio>

#include "log_text.h"

namespace docbridge::install_tool {

void printError(std::string_view text) {
  // %.*s prints string_views, which need not end in a null character.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(), static_cast<int>(text.size()),
               text.data());
}

int usageError(std::string_view usage, const std::string& text) {
  printError(escapedText(text));
  std::fprintf(stderr, "%.*s", static_cast<int>(usage.size()), usage.data());
  return 2;
}

}  // namespace docbridge::install_tool
