// Starts the Office application for a validated link through PowerShell and
// tells, within a time limit, whether the start worked, failed or is still
// under way. The launch goes on when the limit passes or the host ends.
#pragma once

#include <chrono>
#include <string_view>

#include "error.h"
#include "logger.h"

namespace docbridge {

// Returned, as this very value, when the limit passed first.
const Error& TimeoutReachedError();

inline constexpr std::string_view commandLogName = "cmd.log";

// No error when PowerShell ended with status 0 within `waitFor`; otherwise
// "exit status N", TimeoutReachedError, or why it could not start. Output of
// the command goes to the command log, written from its start over what was
// there before.
Status runUrl(Logger& logger, std::string_view officeApplication, std::string_view url,
              std::chrono::milliseconds waitFor);

}  // namespace docbridge
