#include "file_server_policy_source.h"

#include <algorithm>
#include <string>

#include "ascii.h"

namespace docbridge {
namespace {

// "1", "2", ...
bool isListEntry(std::string_view name) { return !name.empty() && std::ranges::all_of(name, isAsciiDigit); }

}  // namespace

FileServerPolicy fileServerPolicyFrom(const Result<std::optional<std::vector<platform::RegistryValue>>>& read) {
  using State = FileServerPolicy::State;
  if (!read) return {State::unreadable, {}, read.error().text()};
  if (!*read) return {};
  FileServerPolicy policy{State::listed, {}, ""};
  for (const platform::RegistryValue& value : **read) {
    if (!isListEntry(value.name)) continue;
    if (value.type != platform::RegistryValue::Type::string) {
      return {State::unreadable, {},
              "value " + value.name + " of HKLM\\" + std::string(fileServerPolicyKey) + " is not a REG_SZ string"};
    }
    policy.allowedServers.push_back(value.text);
  }
  return policy;
}

std::string describeFileServerPolicy(const FileServerPolicy& policy) {
  switch (policy.state) {
    case FileServerPolicy::State::absent: return "not set (links may name any file server)";
    case FileServerPolicy::State::unreadable:
      return "set but unreadable, so links may name no file server: " + policy.reason;
    case FileServerPolicy::State::listed: break;
  }
  if (policy.allowedServers.empty()) return "no file server allowed (only local paths)";
  std::string text = "only these file servers:";
  for (const std::string& server : policy.allowedServers) text += " " + server;
  return text;
}

}  // namespace docbridge
