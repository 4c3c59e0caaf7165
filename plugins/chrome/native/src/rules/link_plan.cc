#include "link_plan.h"

namespace docbridge {
namespace {

// Validation and the policy give every refusal its code (their tests hold
// them to it); the fallback only keeps a fault here from ending the host.
PlanRefusal planRefusal(const Error& error) {
  return {linkRefusalOf(error).value_or(LinkRefusal::notAFileUrl), error.text()};
}

}  // namespace

LinkPlan planLink(std::string_view link, const FileServerPolicySource& readPolicy, LinkKind kind) {
  LinkPlan plan;
  std::optional<ValidatedLink> office;
  Result<FileLocation> location = [&]() -> Result<FileLocation> {
    if (kind != LinkKind::office) return validateShellLink(kind, link);
    office = TRY(validateMsLink(link));
    return office->location;
  }();
  if (!location) {
    plan.refusal = planRefusal(location.error());
    return plan;
  }
  plan.location = std::move(*location);
  plan.policy = readPolicy();
  if (Status allowed = checkFileServerPolicy(*plan.policy, *plan.location); !allowed) {
    plan.refusal = planRefusal(allowed.error());
    return plan;
  }
  if (office) {
    plan.open = std::move(*office);
    return plan;
  }
  const auto action = kind == LinkKind::folder ? platform::ShellAction::openFolder : platform::ShellAction::showInFolder;
  plan.shell = platform::ShellRequest{action, plan.location->windowsPath};
  return plan;
}

std::vector<PlanLogLine> planLogLines(const LinkPlan& plan) {
  std::vector<PlanLogLine> lines;
  if (plan.policy && plan.policy->state == FileServerPolicy::State::unreadable) {
    lines.push_back({unreadablePolicyLogText, plan.policy->reason});
  }
  if (plan.refusal) lines.push_back({refusalLogText, plan.refusal->text});
  return lines;
}

}  // namespace docbridge
