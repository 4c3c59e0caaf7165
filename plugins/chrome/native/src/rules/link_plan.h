// What the host does with a link, decided in one place for every kind
// (link_validation.h's LinkKind): refuse it, with its code and reason, or
// act on it under the file-server policy that applied: open an Office link
// with an application and its file URL, or hand the shell the Windows path of
// a folder to open or of a file to show in its folder. Every part of the plan
// comes from the one reading of the link's file URL (file_location.h). The handlers carry the
// plan out and log from it; `doctor --link` shows it. Neither decides on its
// own, and nothing here reads the machine: the policy comes from the caller's
// source.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_server_policy.h"
#include "link_refusal.h"
#include "link_validation.h"
#include "shell_request.h"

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
  // Set when it opens an Office link.
  std::optional<ValidatedLink> open;
  // Set when it opens a folder or shows a file in its folder.
  std::optional<platform::ShellRequest> shell;
  // The file-server policy read for a valid link; nothing for a link refused
  // before the policy was asked.
  std::optional<FileServerPolicy> policy;
  // Where a valid link's file URL leads; nothing for a link refused before
  // it was read.
  std::optional<FileLocation> location;

  // The server a valid link's file URL names, in FileLocation's spelling;
  // nothing for a local file or a link refused before.
  std::optional<std::string> server() const {
    if (!location || location->form != FileLocation::Form::share) return std::nullopt;
    return location->server;
  }

  bool accepted() const { return open || shell; }
};

// Validates the link (validateMsLink, or validateShellLink for a folder or a
// file to show), which reads its file URL; for a valid one reads the policy
// from `readPolicy` once and applies it to that reading
// (checkFileServerPolicy); a folder or a file to show is given to the shell
// as the reading's Windows path.
LinkPlan planLink(std::string_view link, const FileServerPolicySource& readPolicy, LinkKind kind = LinkKind::office);

// The log's words for a plan, each followed by a space and a value. They stay
// as they are, "file host" too, for scripts read them (docs/diagnosing.md).
inline constexpr std::string_view refusalLogText = "Failed to validate url:";
inline constexpr std::string_view unreadablePolicyLogText =
    "Cannot read the file host policy, only local files are allowed:";
// A launch that could not start (PowerShell or Office missing, the system
// refused): never a refusal of the link.
inline constexpr std::string_view startFailureLogText = "Failed to start office:";
// The same for a folder or a file to show: the shell's call failed.
inline constexpr std::string_view shellFailureLogText = "Failed to start the shell:";

struct PlanLogLine {
  std::string_view text;
  std::string value;  // as it is; the logger's caller escapes it (loggedValue)
};
// The lines the host logs for a plan before any launch, in order: the
// unreadable policy, then the refusal.
std::vector<PlanLogLine> planLogLines(const LinkPlan& plan);

}  // namespace docbridge
