#include "refused_links.h"

#include "doctor.h"
#include "link_plan.h"
#include "log_text.h"
#include "platform.h"

namespace docbridge::doctor {
namespace {

// The code whose text the reason is: the whole text where the refusal has no
// detail, else the longest text it starts with. Two codes share the text of
// a server the policy does not allow; the line before tells them apart.
std::optional<LinkRefusal> codeOfReason(std::string_view reason, bool policyUnreadable) {
  std::optional<LinkRefusal> found;
  std::size_t longest = 0;
  for (const LinkRefusalInfo& row : linkRefusals) {
    const bool hasDetail = row.text.ends_with(' ');
    const bool matches = hasDetail ? reason.starts_with(row.text) : reason == row.text;
    if (matches && row.text.size() > longest) {
      found = row.code;
      longest = row.text.size();
    }
  }
  if (found == LinkRefusal::fileServerNotAllowed && policyUnreadable) found = LinkRefusal::fileServerPolicyUnreadable;
  return found;
}

// What hosts before the file URL's one reading wrote for the same refusals:
// their logs outlive an update. The path and form rules then said "by
// policy", and a folder's or a file's path had texts of its own.
struct FormerText {
  std::string_view text;
  LinkRefusal code;
};
constexpr FormerText formerTexts[] = {
    {"file URL is not allowed by policy: only file://server/", LinkRefusal::notAPlainFileUrl},
    {"file URL names no Windows path: ", LinkRefusal::notAPlainFileUrl},
    {"file URL does not decode to a Windows path: a \"%\" starts no escape", LinkRefusal::pathBadEscape},
    {"file URL does not decode to a Windows path: it is not UTF-8", LinkRefusal::pathNotUtf8},
};
constexpr std::string_view formerPathText = "file path is not allowed by policy: ";

std::optional<LinkRefusal> codeOfAnyReason(std::string_view reason, bool policyUnreadable) {
  for (const FormerText& former : formerTexts) {
    if (reason.starts_with(former.text)) return former.code;
  }
  if (reason.starts_with(formerPathText)) {
    return codeOfReason("file path is not allowed: " + std::string(reason.substr(formerPathText.size())), policyUnreadable);
  }
  return codeOfReason(reason, policyUnreadable);
}

}  // namespace

std::vector<RefusedLink> refusedLinksIn(std::string_view logText, std::size_t limit) {
  const std::string refused = std::string(refusalLogText) + " ";
  std::vector<RefusedLink> links;
  bool previousUnreadable = false;
  for (std::size_t start = 0; start < logText.size();) {
    std::size_t end = logText.find('\n', start);
    if (end == std::string_view::npos) end = logText.size();
    const std::string_view line = logText.substr(start, end - start);
    start = end + 1;
    if (const std::size_t at = line.find(refused); at != std::string_view::npos) {
      const std::string_view reason = line.substr(at + refused.size());
      std::string_view when = line.substr(0, at);
      while (when.ends_with(' ')) when.remove_suffix(1);
      links.push_back({std::string(when), codeOfAnyReason(reason, previousUnreadable), std::string(reason)});
      if (links.size() > limit) links.erase(links.begin());
    }
    previousUnreadable = line.contains(unreadablePolicyLogText);
  }
  return links;
}

std::vector<std::string> refusedLinksReport(const std::string& hostPath) {
  constexpr std::size_t shown = 20;
  const HostLog log = readHostLog(hostPath);
  std::vector<std::string> lines;
  if (!log.text) {
    lines.push_back(log.none);
  } else {
    lines.push_back("log: " + log.place);
    const std::vector<RefusedLink> links = refusedLinksIn(*log.text, shown);
    if (links.empty()) lines.push_back("no link refused in this log");
    for (const RefusedLink& link : links) {
      const std::string code = link.code ? std::string(linkRefusalWord(*link.code)) : "unknown";
      lines.push_back(link.when + " " + code + ": " + link.reason);
    }
  }
  // The places come from the environment and the reasons from a file that
  // anyone who can write it may fill: escaped here, once, for the terminal.
  for (std::string& line : lines) line = escapedText(line);
  return lines;
}

}  // namespace docbridge::doctor
