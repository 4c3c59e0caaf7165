// The one command-line parser of the programs: "--flag" and "--flag VALUE"
// options, words that are not options, and --help. A "--" ends the options:
// every argument after it is a word, even one that starts with "-".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace docbridge {

struct FlagSpec {
  std::string_view name;  // with its dashes, e.g. "--extension-id"
  bool takesValue;
  // An option that names a program to start: after its value, the arguments
  // up to a later "--" are passed on to that program as they are (even ones
  // that look like options), and that "--" ends the options. With no "--"
  // after it, it passes nothing on.
  bool passesArgumentsOn = false;
};

struct ParsedFlags {
  bool help = false;
  std::vector<std::string> words;                            // not options, in order
  std::vector<std::pair<std::string, std::string>> values;  // each option given, in order ("" for plain flags)
  std::vector<std::pair<std::string, std::vector<std::string>>> passedOn;  // per option given, in order

  bool has(std::string_view name) const;
  // Every value of a repeatable option.
  std::vector<std::string> all(std::string_view name) const;
  // The last value given, if any.
  std::optional<std::string> last(std::string_view name) const;
  // What the last use of an option that passes arguments on passes on.
  std::vector<std::string> argumentsPassedOn(std::string_view name) const;
};

// Errors read "--extension-id needs a value" or "unknown option \"--x\"".
Result<ParsedFlags> parseFlags(const std::vector<std::string>& args, const std::vector<FlagSpec>& specs);

// For main: parses, prints `usage` for --help (exit 0) and the error and the
// usage for a mistake (exit 2); the exit status, or nothing to go on.
std::optional<int> helpOrUsageError(const Result<ParsedFlags>& parsed, std::string_view program, std::string_view usage);

// For main: hands the program's arguments (platform::commandLineArguments)
// to `run` and returns its exit status. Arguments that cannot be read (not
// valid UTF-16 on Windows) are a usage mistake: the reason on standard
// error, exit status 2, and `run` is never called.
int runWithArguments(std::string_view program, int argc, char** argv, int (*run)(const std::vector<std::string>&));

}  // namespace docbridge
