// Where the host finds the machine's policy on the servers a file link may
// name, and how it is told to people; what the policy decides is the rules'
// (file_server_policy.h). On Windows it is a registry key, read afresh for
// each link, so that an administrator's change applies without a restart and
// start-up does not pay for it. Other systems have none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file_server_policy.h"
#include "registry.h"

namespace docbridge {

// Under HKLM, in the program's own registry view. Its values named 1, 2, ...
// each hold one server name as REG_SZ: how browsers' list policies are
// written, and what the ADMX list element writes with an empty valuePrefix
// (packaging/windows/zelvora-docbridge.admx, checked against this key).
// The key keeps its first name, AllowedFileHosts, though the project now says
// "file server": deployed group policies and scripts write it.
inline constexpr std::string_view fileServerPolicyKey = "Software\\Policies\\Zelvora\\DocBridge\\AllowedFileHosts";

// The policy in what a read of that key found: no key, no policy. Values of
// other names are not list entries and are passed over; an entry that is not
// REG_SZ, or a key that cannot be read, makes the policy unreadable, which
// allows no server at all.
FileServerPolicy fileServerPolicyFrom(const Result<std::optional<std::vector<platform::RegistryValue>>>& read);

// The policy in force now.
FileServerPolicy readFileServerPolicy();

// One line for people: "not set (links may name any file server)", the
// servers listed, or why it cannot be read. What came from the registry is
// quoted as it is: whoever prints the line escapes it (log_text.h's
// escapedText).
std::string describeFileServerPolicy(const FileServerPolicy& policy);

}  // namespace docbridge
