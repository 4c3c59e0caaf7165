// The registrations a browser's lookup finds and which one it uses. The
// choice is made here from what was read (policies, the registrations in the
// browser's order, whether each manifest works); the reading is the
// per-system half's (doctor_system.h), so the choice is tested on every
// system.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finding_codes.h"
#include "host_manifest.h"

namespace docbridge::doctor {

// One registration a browser's lookup found, in the order it reads them.
struct Candidate {
  std::string place;     // the folder or registry key, for messages
  std::string manifest;  // the manifest's path as the place gives it
  bool userLevel = false;
};

// What one browser's lookup found on this system: the registrations in the
// browser's order, the first being the one it uses, and what its policies
// say.
struct Lookup {
  std::vector<Candidate> candidates;
  // Firefox on Linux passes over a manifest it cannot use to the next folder.
  bool firstUsableWins = false;
  std::vector<Finding> findings;
  std::vector<std::string> notes;
};

// What an administrator's policies say about native hosts (Windows, under
// the browser's policy key, HKLM over HKCU).
struct HostPolicy {
  std::string key;                     // the policy key, for messages
  bool userLevelHosts = true;          // NativeMessagingUserLevelHosts is not 0
  std::vector<std::string> blocklist;  // NativeMessagingBlocklist's entries
  std::vector<std::string> allowlist;  // NativeMessagingAllowlist's entries
};

// A Windows browser's lookup of host `name` from the registrations its keys
// hold, in the order it reads them, under `policy` (none: the browser reads
// no policy): user-level registrations the policy turns off are left out
// (an error when nothing else is left), a blocked host is an error, and so
// is a Chromium winner whose manifest path is not absolute.
Lookup registryLookup(std::vector<Candidate> found, const std::optional<HostPolicy>& policy, ManifestKind kind,
                      const std::string& name);

// Whether the manifest of registration i has an error. Asked only where the
// choice depends on it, so a manifest is read only when it matters.
using BrokenAt = std::function<bool(std::size_t)>;

// The registration the browser uses, an index into lookup.candidates (which
// is not empty): the first; where the first usable wins, the first that is
// not broken (the last when all are).
std::size_t winningRegistration(const Lookup& lookup, const BrokenAt& broken);

// What each registration the browser does not use means for `browser`: one
// passed over as broken, one the winner hides (shadowed) or, when the winner
// is broken and the one it hides would work, a stale install.
std::vector<Finding> unusedRegistrations(const Lookup& lookup, std::size_t winner, std::string_view browser,
                                         const BrokenAt& broken);

}  // namespace docbridge::doctor
