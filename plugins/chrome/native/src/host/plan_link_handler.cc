#include "plan_link_handler.h"

#include "json_text.h"
#include "office_application.h"

namespace docbridge {

std::string linkPlanPayload(const LinkPlan& plan, const std::optional<ServerStanding>& standing) {
  const auto member = [](std::string_view name, std::string_view jsonValue) {
    return "," + jsonString(name) + ":" + std::string(jsonValue);
  };
  const auto flag = [](bool on) { return on ? "true" : "false"; };
  std::string text = R"({"verdict":)";
  if (plan.open) {
    text += R"("open")" + member("application", jsonString(applicationName(plan.open->officeApplication))) +
            member("path", jsonString(plan.location->windowsPath));
  } else if (plan.shell) {
    text += R"("open")" + member("path", jsonString(plan.shell->path));
  } else {
    const LinkRefusal code = plan.refusal ? plan.refusal->code : LinkRefusal::emptyLink;
    text += R"("refused")" + member("code", jsonString(linkRefusalWord(code)));
  }
  if (plan.policy) text += member("policy", flag(plan.policy->state != FileServerPolicy::State::absent));
  if (standing) {
    text += member("server", jsonString(standing->server));
    if (!standing->policyInForce) text += member("intranet", flag(standing->intranet));
    text += member("needsConsent", flag(standing->needsConsent));
  }
  return text + "}";
}

namespace {

void answerPlan(Session& session, const Message& msg, std::string_view request, LinkKind kind) {
  session.logger.log("Received " + std::string(request) + " message");
  const LinkPlan plan = planLink(msg.Payload, session.fileServerPolicy, kind);
  Send(session, Message{std::string(messageType::linkPlan), linkPlanPayload(plan, serverStanding(plan, session.serverZone))});
}

}  // namespace

void handlePlanLinkMsg(Session& session, const Message& msg) {
  answerPlan(session, msg, messageType::planLink, LinkKind::office);
}
void handlePlanFolderMsg(Session& session, const Message& msg) {
  answerPlan(session, msg, messageType::planFolder, LinkKind::folder);
}
void handlePlanShowMsg(Session& session, const Message& msg) {
  answerPlan(session, msg, messageType::planShow, LinkKind::showInFolder);
}

}  // namespace docbridge
