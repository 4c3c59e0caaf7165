// The text that makes PowerShell start an Office application for a file URL.
// The URL is data throughout: it reaches the application as exactly one
// argument, and PowerShell never reads any of its characters as syntax.
#pragma once

#include <string>
#include <string_view>

#include "errors.h"
#include "office_application.h"

namespace docbridge {

// A PowerShell single-quoted string literal whose value is `text`. PowerShell
// takes U+2018..U+201B as single quotes too, so those are doubled like '.
std::string quotePowerShellLiteral(std::string_view text);

// e.g. Start-Process -FilePath 'winword' -ArgumentList '"file:///C:/a.docx"'
// Start-Process joins -ArgumentList with spaces and adds no quoting of its own,
// so the URL is quoted for the Windows command line before it becomes a literal.
std::string powerShellCommandText(OfficeApplication application, std::string_view fileUrl);

}  // namespace docbridge
