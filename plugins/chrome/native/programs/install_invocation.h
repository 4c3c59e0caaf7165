// What a command of zelvora-docbridge-install runs with, and how the
// program says what went wrong: its name, written here once, first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flags.h"

namespace docbridge::install_tool {

inline constexpr std::string_view program = "zelvora-docbridge-install";

struct Invocation {
  std::string_view command;            // its name
  std::vector<std::string> arguments;  // CommandLine::own: the arguments after its name
  ParsedFlags flags;                   // CommandLine::shared: the parsed command line
  std::vector<FlagSpec> ownFlags;      // CommandLine::own: the parser's view of the options it takes
  std::string_view usage;              // the program's usage text
};

// "zelvora-docbridge-install: TEXT" on standard error, a line of its own.
void printError(std::string_view text);
// The same line with `text` escaped as doctor escapes what it prints (it may
// quote an argument, such as an id pasted from a web page), then `usage`;
// the exit status of a usage mistake.
int usageError(std::string_view usage, const std::string& text);

}  // namespace docbridge::install_tool
