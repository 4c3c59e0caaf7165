#include "link_explanation.h"

#include "launcher.h"
#include "log_text.h"
#include "office_application.h"
#include "server_standing.h"
#include "shell.h"

namespace docbridge::doctor {
namespace {

// A line as the host's log has it, its value cut the same way; escaped, as
// every line, when it is printed.
std::string logLine(std::string_view text, const std::string& value) {
  return "log: " + std::string(text) + " " + boundedText(value);
}

std::string consentLine(const ServerStanding& standing) {
  if (standing.policyInForce) return "consent: not asked (the file server policy decides)";
  if (standing.needsConsent) return "consent: needed (not the intranet: the user is asked once for this server)";
  return "consent: not needed (the intranet)";
}

// The verdict with its lines as they are, before escaping.
LinkVerdict rawVerdict(const std::string& link, LinkKind kind, const FileServerPolicySource& readPolicy,
                       const ServerZoneSource& zoneOf) {
  const LinkPlan plan = planLink(link, readPolicy, kind);
  LinkVerdict verdict;
  verdict.accepted = plan.accepted();
  if (plan.policy) verdict.lines.push_back("file server policy: " + boundedText(describeFileServerPolicy(*plan.policy)));
  for (const PlanLogLine& line : planLogLines(plan)) {
    if (line.text == refusalLogText) {
      verdict.lines.push_back("refused");
      verdict.lines.push_back("reason: " + std::string(linkRefusalWord(plan.refusal->code)));
    }
    verdict.lines.push_back(logLine(line.text, line.value));
  }
  if (plan.accepted()) verdict.lines.push_back("accepted");
  if (const std::optional<ServerStanding> standing = serverStanding(plan, zoneOf)) {
    verdict.lines.push_back("server: " + boundedText(standing->server));
    verdict.lines.push_back(consentLine(*standing));
  }
  if (plan.accepted()) verdict.lines.push_back("path: " + boundedText(plan.location->windowsPath));
  if (plan.shell) verdict.lines.push_back("shell: " + platform::shellCallText(*plan.shell));
  if (!plan.open) return verdict;
  verdict.lines.push_back("application: " + std::string(executableName(plan.open->officeApplication)));
  // The start runUrl would make: a missing PowerShell or Office is a start
  // failure, not a refusal.
  auto request = officeStartRequest(plan.open->officeApplication, plan.open->fileUrl);
  if (!request) {
    verdict.lines.push_back(logLine(startFailureLogText, request.error().text()));
    return verdict;
  }
  verdict.lines.push_back("powershell: " + boundedText(request->program));
  for (const std::string& argument : request->arguments) verdict.lines.push_back("command: " + boundedText(argument));
  return verdict;
}

}  // namespace

LinkVerdict explainLink(const std::string& link, LinkKind kind, const FileServerPolicySource& readPolicy,
                        const ServerZoneSource& zoneOf) {
  LinkVerdict verdict = rawVerdict(link, kind, readPolicy, zoneOf);
  // The lines quote the link and the registry: escaped here, once, as the
  // host's log escapes them (so the "log:" lines say what the log shows).
  for (std::string& line : verdict.lines) line = escapedText(line);
  return verdict;
}

}  // namespace docbridge::doctor
