// Builds the text that makes PowerShell start an Office application for a file
// URL. The URL is data throughout: it reaches the application as exactly one
// argument, and PowerShell never reads any of its characters as syntax.
// Platform-neutral so it can be tested anywhere; the Windows launcher uses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "platform/process.h"

namespace docbridge {

// Application kind ("word", "excel", "powerpoint") to the executable name the
// shell finds through the registration of the installed Office programs.
std::optional<std::string_view> officeToApp(std::string_view officeApplication);

// Quoted so that CommandLineToArgvW and the Microsoft C runtime read it back as
// exactly `arg`: always wrapped in double quotes; backslashes before a double
// quote or before the closing quote are doubled, and a double quote becomes \".
// Never relies on "" inside quotes, which older runtimes read differently.
// `arg` must not contain a NUL byte.
std::string quoteWindowsArgument(std::string_view arg);

// A PowerShell single-quoted string literal whose value is `text`. PowerShell
// takes U+2018..U+201B as single quotes too, so those are doubled like '.
std::string quotePowerShellLiteral(std::string_view text);

// e.g. Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a.docx"'
// Start-Process joins -ArgumentList with spaces and adds no quoting of its own,
// so the URL is quoted for the Windows command line before it becomes a literal.
// Fails when either text contains a NUL byte, which no command line can carry.
Result<std::string> powerShellCommandText(std::string_view executable, std::string_view fileUrl);

// The command line that starts `programPath` with `commandText` as its only
// argument. Windows paths never contain a double quote, so the program path is
// simply wrapped in quotes (the program name is not parsed with escapes).
std::string windowsCommandLine(std::string_view programPath, std::string_view commandText);

// The launch of PowerShell for one file URL, prepared but not started: the
// program found through PATH, the command text as its one argument, and
// detached from the host. The standard handles are the caller's to set.
Result<platform::StartRequest> open(std::string_view officeApplication, std::string_view input);

}  // namespace docbridge
