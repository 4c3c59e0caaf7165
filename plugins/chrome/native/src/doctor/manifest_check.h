// The checks of one host manifest, as the browser reads it: its JSON, name,
// type, the host its "path" leads to and the extensions it allows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finding_codes.h"
#include "host_manifest.h"

namespace docbridge::doctor {

// Where the manifest's "path" leads (relative paths against the manifest's
// folder where the system allows them), or a finding.
struct ManifestCheck {
  std::vector<Finding> findings;
  std::optional<std::string> hostPath;  // the host the browser would start
  std::vector<std::string> allowed;     // the allowed origins or add-on ids
};
// `requiredIds`: extension (or add-on) ids the manifest must allow.
ManifestCheck checkManifest(const std::string& manifestPath, ManifestKind kind, const std::string& name,
                            const std::vector<std::string>& requiredIds);

}  // namespace docbridge::doctor
