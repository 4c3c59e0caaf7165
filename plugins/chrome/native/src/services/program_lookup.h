// Where the programs an open-link request starts are found. The launcher and
// the install diagnosis ask these same functions, so a diagnosis never
// disagrees with what a link would do.
#pragma once

#include <string>

#include "errors.h"
#include "office_application.h"

namespace docbridge {

// The full path of the PowerShell the launcher starts.
Result<std::string> findPowerShell();

// What Start-Process is asked to start for `application`.
Result<std::string> findOfficeProgram(OfficeApplication application);

}  // namespace docbridge
