#include "file_host_policy.h"

#include <algorithm>

#include "ascii.h"

namespace docbridge {
namespace {

constexpr std::string_view fileUrlPrefix = "file://";

constexpr bool isSeparator(char c) { return c == '/' || c == '\\'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:/" or "C:\" at the start.
constexpr bool startsWithDrive(std::string_view path) {
  return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2]);
}

}  // namespace

std::optional<std::string_view> fileUrlServer(std::string_view fileUrl) {
  std::string_view rest = fileUrl.substr(std::min(fileUrl.size(), fileUrlPrefix.size()));
  for (std::string_view localPrefix : {"/", "localhost/"}) {
    if (rest.starts_with(localPrefix) && startsWithDrive(rest.substr(localPrefix.size()))) return std::nullopt;
  }
  const auto begin = std::ranges::find_if_not(rest, isSeparator);
  rest = rest.substr(static_cast<std::size_t>(begin - rest.begin()));
  return rest.substr(0, static_cast<std::size_t>(std::ranges::find_if(rest, isSeparator) - rest.begin()));
}

Status checkFileServer(const FileHostPolicy& policy, std::string_view server) {
  const auto listed = [&](const std::string& name) { return !name.empty() && equalsIgnoringAsciiCase(name, server); };
  switch (policy.state) {
    case FileHostPolicy::State::absent: return {};
    case FileHostPolicy::State::listed:
      if (!server.contains('%') && std::ranges::any_of(policy.allowedHosts, listed)) return {};
      break;
    case FileHostPolicy::State::unreadable: break;
  }
  return fail("file host is not allowed by policy: " + std::string(server));
}

}  // namespace docbridge
