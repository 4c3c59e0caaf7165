#include "link_plan.h"

namespace docbridge {

LinkPlan planLink(std::string_view link, const FileServerPolicySource& readPolicy) {
  LinkPlan plan;
  auto valid = validateMsLink(link);
  if (!valid) {
    plan.refusal = valid.error().text();
    return plan;
  }
  plan.policy = readPolicy();
  if (FileServerVerdict verdict = checkFileServerPolicy(*plan.policy, valid->fileUrl); !verdict.allowed) {
    plan.refusal = verdict.allowed.error().text();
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
  if (plan.refusal) lines.push_back({refusalLogText, *plan.refusal});
  return lines;
}

}  // namespace docbridge
