// The text that makes PowerShell start an Office application for a file URL.
// The URL is data throughout: it reaches the application as exactly one
// argument, and PowerShell never reads any of its characters as syntax.
#pragma once

#include <string>
#include <string_view>


namespace docbridge {

// A PowerShell single-quoted string literal whose value is `text`. PowerShell
// takes U+2018..U+201B as single quotes too, so those are doubled like '.
std::string quotePowerShellLiteral(std::string_view text);

// e.g. Start-Process -FilePath 'C:\Program Files\...\WINWORD.EXE' -ArgumentList '"file:///C:/a.docx"'
// `program` is what findOfficeProgram gives (a full path on Windows, the
// bare name elsewhere). -FilePath takes it as one value, so it is only made a
// literal; Start-Process joins -ArgumentList with spaces and adds no quoting
// of its own, so the URL is quoted for the Windows command line first.
std::string powerShellCommandText(std::string_view program, std::string_view fileUrl);

}  // namespace docbridge
