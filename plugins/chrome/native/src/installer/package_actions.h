// What the Windows package runs of the installer tool while it installs:
// check-ids, an immediate action that runs as the installing user and checks
// the ids given on the msiexec command line before anything changes, and
// write-manifests, a deferred action that runs as SYSTEM and rewrites the
// manifests beside the host with the ids the package kept in the registry.
// write-manifests takes nothing from a command line: Windows Installer puts
// property values into a command line without any escaping, so a value
// holding a quote would add arguments of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace docbridge {

// Where the package keeps the ids (HKLM, 64-bit view), written by its
// Registry table before write-manifests runs.
inline constexpr std::string_view keptIdsKey = "Software\\Zelvora\\DocBridge";
inline constexpr std::string_view keptExtensionIdsValue = "ExtensionIds";
inline constexpr std::string_view keptFirefoxIdsValue = "FirefoxIds";

// write-manifests' log: in a folder of the install folder that the package
// makes, which only administrators and SYSTEM can change.
inline constexpr std::string_view manifestsLogFolder = "logs";
inline constexpr std::string_view manifestsLogName = "zelvora-docbridge-manifests.log";
// check-ids' log: in the installing user's own temporary folder.
inline constexpr std::string_view checkIdsLogName = "zelvora-docbridge-check-ids.log";

// Two lists of ids as the package holds them, "id;id" (EXTENSION_IDS and
// FIREFOX_IDS, or the kept values).
struct IdLists {
  std::string extensionIds;
  std::string firefoxIds;
};

struct CheckedIds {
  std::vector<std::string> extensionIds;
  std::vector<std::string> firefoxIds;
};

// Splits and checks both lists. An error names the list (`extensionName`,
// `firefoxName`), the id's place in it and the rule, never the id itself: a
// log that takes the message then holds nothing the command line chose.
Result<CheckedIds> checkIdLists(const IdLists& lists, std::string_view extensionName, std::string_view firefoxName);

// Rewrites the manifests beside the host in `folder` with the kept ids: the
// one of each list that is not empty (the other stays as it was built); both
// empty writes nothing. What was done, a line each.
Result<std::vector<std::string>> writeManifestsFromKeptIds(const std::string& folder, const IdLists& kept);

// The ids the package kept under HKLM\`keptIdsKey` (64-bit view); a missing
// value is an empty list. Only on Windows; an error elsewhere.
Result<IdLists> readKeptIdLists();

}  // namespace docbridge
