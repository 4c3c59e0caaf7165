// How a package action of zelvora-docbridge-install (check-ids,
// write-manifests) tells its outcome.
#pragma once

#include <string>
#include <vector>

#include "errors.h"

namespace docbridge::install_tool {

// The outcome of a package action: on its standard output or error, which
// reach no MSI log, and into its own log file, made anew (never written
// through whatever was at its name). A log that cannot be written does not
// change the outcome.
// The exit status: 0 when it was done, 2 when not.
int reportPackageAction(const Result<std::vector<std::string>>& done, const Result<std::string>& log);

}  // namespace docbridge::install_tool
