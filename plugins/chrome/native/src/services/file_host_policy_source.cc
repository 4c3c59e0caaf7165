#include "file_host_policy_source.h"

#include <algorithm>
#include <string>

#include "log_text.h"

namespace docbridge {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "1", "2", ...
bool isListEntry(std::string_view name) { return !name.empty() && std::ranges::all_of(name, isAsciiDigit); }

}  // namespace

FileHostPolicy fileHostPolicyFrom(const Result<std::optional<std::vector<platform::RegistryValue>>>& read) {
  using State = FileHostPolicy::State;
  if (!read) return {State::unreadable, {}, read.error().text()};
  if (!*read) return {};
  FileHostPolicy policy{State::listed, {}, ""};
  for (const platform::RegistryValue& value : **read) {
    if (!isListEntry(value.name)) continue;
    if (value.type != platform::RegistryValue::Type::string) {
      return {State::unreadable, {},
              "value " + value.name + " of HKLM\\" + std::string(allowedFileHostsKey) + " is not a REG_SZ string"};
    }
    policy.allowedHosts.push_back(value.text);
  }
  return policy;
}

std::string describeFileHostPolicy(const FileHostPolicy& policy) {
  switch (policy.state) {
    case FileHostPolicy::State::absent: return "not set (links may name any file server)";
    case FileHostPolicy::State::unreadable:
      return "set but unreadable, so links may name no file server: " + escapedText(policy.reason);
    case FileHostPolicy::State::listed: break;
  }
  if (policy.allowedHosts.empty()) return "no file server allowed (only local paths)";
  std::string text = "only these file servers:";
  for (const std::string& host : policy.allowedHosts) text += " " + escapedText(host);
  return text;
}

FileHostVerdict checkFileHostPolicy(const FileHostPolicy& policy, std::string_view fileUrl) {
  if (policy.state == FileHostPolicy::State::absent) return {};
  FileHostVerdict verdict;
  if (policy.state == FileHostPolicy::State::unreadable) verdict.unreadable = policy.reason;
  verdict.allowed = checkFileUrlPath(fileUrl);
  if (!verdict.allowed) return verdict;
  if (const std::optional<std::string_view> server = fileUrlServer(fileUrl)) {
    verdict.allowed = checkFileServer(policy, *server);
  }
  return verdict;
}

}  // namespace docbridge
