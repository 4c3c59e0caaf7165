#include "flags.h"

#include <algorithm>
#include <cstdio>

#include "subprocess.h"

namespace docbridge {

bool ParsedFlags::has(std::string_view name) const {
  for (const auto& [flag, value] : values) {
    if (flag == name) return true;
  }
  return false;
}

std::vector<std::string> ParsedFlags::all(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [flag, value] : values) {
    if (flag == name) found.push_back(value);
  }
  return found;
}

std::optional<std::string> ParsedFlags::last(std::string_view name) const {
  auto found = all(name);
  if (found.empty()) return std::nullopt;
  return found.back();
}

std::vector<std::string> ParsedFlags::argumentsPassedOn(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [flag, arguments] : passedOn) {
    if (flag == name) found = arguments;
  }
  return found;
}

Result<ParsedFlags> parseFlags(const std::vector<std::string>& args, const std::vector<FlagSpec>& specs) {
  ParsedFlags parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      parsed.words.insert(parsed.words.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (!arg.starts_with("-")) {
      parsed.words.push_back(arg);
      continue;
    }
    const FlagSpec* spec = nullptr;
    for (const FlagSpec& s : specs) {
      if (s.name == arg) spec = &s;
    }
    if (!spec) return fail("unknown option \"" + arg + "\"");
    if (!spec->takesValue) {
      parsed.values.emplace_back(arg, "");
    } else if (i + 1 >= args.size()) {
      return fail(arg + " needs a value");
    } else {
      parsed.values.emplace_back(arg, args[++i]);
    }
    if (!spec->passesArgumentsOn) continue;
    const auto next = args.begin() + static_cast<std::ptrdiff_t>(i) + 1;
    const auto end = std::find(next, args.end(), "--");
    if (end == args.end()) {
      parsed.passedOn.emplace_back(arg, std::vector<std::string>{});
      continue;
    }
    parsed.passedOn.emplace_back(arg, std::vector<std::string>(next, end));
    i = static_cast<std::size_t>(end - args.begin()) - 1;  // the "--" comes next and ends the options
  }
  return parsed;
}

std::optional<int> helpOrUsageError(const Result<ParsedFlags>& parsed, std::string_view program, std::string_view usage) {
  const std::string text(usage);
  if (!parsed) {
    std::fprintf(stderr, "%.*s: %s\n%s", static_cast<int>(program.size()), program.data(), parsed.error().text().c_str(),
                 text.c_str());
    return 2;
  }
  if (parsed->help) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

int runWithArguments(std::string_view program, int argc, char** argv, int (*run)(const std::vector<std::string>&)) {
  auto args = platform::commandLineArguments(argc, argv);
  if (!args) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), args.error().text().c_str());
    return 2;
  }
  return run(*args);
}

}  // namespace docbridge
