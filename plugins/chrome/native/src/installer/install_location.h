// Where a host registered for every user of the machine may be. Every user's
// browser runs it, so it must sit where no ordinary user can change it: under
// Program Files on Windows, in folders that root owns and nobody else may
// write to on Linux. A rule of location, as a package installs anyway, not a
// reading of access lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "machine_folders.h"

namespace docbridge {

// What the rule asks the system, passed in so that it can be tried anywhere.
struct LocationFacts {
  // Where the host must be when there are any (Windows). Without them, the
  // folder and every parent must be owned by the superuser and writable by
  // nobody else.
  std::vector<std::string> programFolders;
  std::function<bool(const std::string&, const std::string&)> samePath;
  std::function<Result<platform::FileOwnership>(const std::string&)> ownership;
};

// `folder` is full (platform::fullPath). The refusal says why and carries
// Refusal::machineWideHostExposed when the owner of the host could override it.
Status checkMachineWideFolder(const std::string& folder, const LocationFacts& facts);

// The rule for the folder of `hostPath`, with the system's answers.
Status checkMachineWideHost(const std::string& hostPath);

}  // namespace docbridge
