// What the host does with an Office link, decided in one place: refuse it,
// with its code and reason, or open it with an application and a file URL
// under the file-server policy that applied. The open-link handler carries
// the plan out and logs from it; `doctor --link` shows it. Neither decides on
// its own, and nothing here reads the machine: the policy comes from the
// caller's source.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_server_policy.h"
#include "link_refusal.h"
#include "link_validation.h"

namespace docbridge {

// Where the plan gets the file-server policy in force: the machine's
// (file_server_policy_source.h's readFileServerPolicy), or one a test gives.
using FileServerPolicySource = std::function<FileServerPolicy()>;

struct PlanRefusal {
  LinkRefusal code;
  // Why, as the log gives it after refusalLogText.
  std::string text;
};

struct LinkPlan {
  // Set when the host refuses the link.
  std::optional<PlanRefusal> refusal;
  // Set when it opens the link.
  std::optional<ValidatedLink> open;
  // The file-server policy read for a valid link; nothing for a link refused
  // before the policy was asked.
  std::optional<FileServerPolicy> policy;
  // The server a valid link's file URL names (fileUrlServer), as written;
  // nothing for a local file or a link refused before.
  std::optional<std::string> server;
};

// Validates the link (validateMsLink); for a valid one reads the policy from
// `readPolicy` once and applies it (checkFileServerPolicy).
LinkPlan planLink(std::string_view link, const FileServerPolicySource& readPolicy);

// The log's words for a plan, each followed by a space and a value.
inline constexpr std::string_view refusalLogText = "Failed to validate url:";
inline constexpr std::string_view unreadablePolicyLogText =
    "Cannot read the file host policy, only local files are allowed:";
// A launch that could not start (PowerShell or Office missing, the system
// refused): never a refusal of the link.
inline constexpr std::string_view startFailureLogText = "Failed to start office:";

struct PlanLogLine {
  std::string_view text;
  std::string value;  // as it is; the logger's caller escapes it (loggedValue)
};
// The lines the host logs for a plan before any launch, in order: the
// unreadable policy, then the refusal.
std::vector<PlanLogLine> planLogLines(const LinkPlan& plan);

}  // namespace docbridge
