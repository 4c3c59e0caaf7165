#include "link_plan.h"

namespace docbridge {
namespace {

// Validation and the policy give every refusal its code (their tests hold
// them to it); the fallback only keeps a fault here from ending the host.
PlanRefusal planRefusal(const Error& error) {
  return {linkRefusalOf(error).value_or(LinkRefusal::notAFileUrl), error.text()};
}

}  // namespace

LinkPlan planLink(std::string_view link, const FileServerPolicySource& readPolicy) {
  LinkPlan plan;
  auto valid = validateMsLink(link);
  if (!valid) {
    plan.refusal = planRefusal(valid.error());
    return plan;
  }
  if (const std::optional<std::string_view> server = fileUrlServer(valid->fileUrl)) plan.server = std::string(*server);
  plan.policy = readPolicy();
  if (FileServerVerdict verdict = checkFileServerPolicy(*plan.policy, valid->fileUrl); !verdict.allowed) {
    plan.refusal = planRefusal(verdict.allowed.error());
    return plan;
  }
  plan.open = std::move(*valid);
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
