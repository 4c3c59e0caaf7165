// The Windows command line a program is started with: one string that the
// started program splits back into arguments (CommandLineToArgvW and the
// Microsoft C runtime). Portable text, so it is built and tested on every
// system; subprocess_windows.cc starts every program through it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace docbridge::platform {

// Quoted so that CommandLineToArgvW and the Microsoft C runtime read it back as
// exactly `arg`: always wrapped in double quotes; backslashes before a double
// quote or before the closing quote are doubled, and a double quote becomes \".
// Never relies on "" inside quotes, which older runtimes read differently.
// `arg` must not contain a NUL byte.
std::string quoteWindowsArgument(std::string_view arg);

// `program` wrapped in double quotes (the program name is read without
// escapes, and Windows paths cannot hold a double quote), then each argument
// quoted, separated by single spaces.
std::string windowsCommandLine(std::string_view program, std::span<const std::string> arguments);

}  // namespace docbridge::platform
