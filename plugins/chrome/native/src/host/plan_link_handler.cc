#include "plan_link_handler.h"

#include "json_text.h"
#include "office_application.h"

namespace docbridge {

std::string linkPlanPayload(const LinkPlan& plan) {
  if (plan.open) {
    return R"({"verdict":"open","application":)" + jsonString(applicationName(plan.open->officeApplication)) + "}";
  }
  const LinkRefusal code = plan.refusal ? plan.refusal->code : LinkRefusal::emptyLink;
  return R"({"verdict":"refused","code":)" + jsonString(linkRefusalWord(code)) + "}";
}

void handlePlanLinkMsg(Session& session, const Message& msg) {
  session.logger.log("Received plan-link message");
  Send(session, Message{std::string(messageType::linkPlan), linkPlanPayload(planLink(msg.Payload, session.fileServerPolicy))});
}

}  // namespace docbridge
