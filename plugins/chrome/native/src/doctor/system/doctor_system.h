// doctor's per-system half (doctor_system_posix.cc, doctor_system_windows.cc):
// how each browser finds a host on this system and starts it, and what a
// link needs here. Its folder is on doctor's private include path
// (CMakeLists.txt): only doctor's own sources can include it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finding_codes.h"
#include "installer.h"
#include "registrations.h"

namespace docbridge::doctor {

// What one browser's lookup finds on this system, in its order.
Lookup lookUp(const BrowserPlaces& browser, const std::string& name);

// The host path a manifest's "path" names: absolute ones as they are and, on
// Windows, relative ones against the manifest's folder; nothing when the
// system does not accept it.
std::optional<std::string> resolveHostPath(const std::string& manifestPath, const std::string& path);

// The arguments the browser starts the host with.
std::vector<std::string> browserArguments(ManifestKind kind, const std::string& manifestPath, const std::string& callerId);

// What an open-link request needs here beyond PowerShell's being found: on
// Windows the Office programs and PowerShell's language mode.
std::vector<Finding> platformLinkChecks();

}  // namespace docbridge::doctor
