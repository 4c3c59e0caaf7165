// What doctor can find, each code with its text (in the JSON report and in
// docs/diagnosing.md) and its severity. One enumerator per row of `findingCodes`. And a
// finding: a code with its message, whose severity is its code's, looked up
// in the table and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enum_table.h"

namespace docbridge::doctor {

enum class Severity { error, warning };

enum class Code {
  notRegistered,
  userLevelDisabled,
  userLevelIgnored,
  blockedByPolicy,
  shadowed,
  staleInstall,
  registryPathNotAbsolute,
  manifestUnreadable,
  manifestInvalidJson,
  manifestByteOrderMark,
  manifestWrongName,
  manifestWrongType,
  hostPathMissing,
  hostPathNotAbsolute,
  hostMissing,
  allowedOriginsMissing,
  allowedExtensionsMissing,
  originMalformed,
  extensionNotAllowed,
  hostNoReply,
  hostWrongReply,
  powershellNotFound,
  powershellBlocked,
  powershellConstrained,
  powershellSlow,
  officeNotRegistered,
  fileServerPolicyUnreadable
};
// How many there are: one past the last enumerator.
inline constexpr std::size_t codeCount = enumCount<Code>;

struct CodeInfo {
  Code code;
  std::string_view text;
  Severity severity;
};

inline constexpr auto findingCodes = std::to_array<CodeInfo>({
    {Code::notRegistered, "not-registered", Severity::warning},
    // The policy turns a user-level registration off: an error when the
    // browser is left with none, a warning when it uses another. One text
    // for both, as scripts read it.
    {Code::userLevelDisabled, "user-level-disabled", Severity::error},
    {Code::userLevelIgnored, "user-level-disabled", Severity::warning},
    {Code::blockedByPolicy, "blocked-by-policy", Severity::error},
    {Code::shadowed, "shadowed", Severity::warning},
    {Code::staleInstall, "stale-install", Severity::error},
    {Code::registryPathNotAbsolute, "registry-path-not-absolute", Severity::error},
    {Code::manifestUnreadable, "manifest-unreadable", Severity::error},
    {Code::manifestInvalidJson, "manifest-invalid-json", Severity::error},
    {Code::manifestByteOrderMark, "manifest-byte-order-mark", Severity::error},
    {Code::manifestWrongName, "manifest-wrong-name", Severity::error},
    {Code::manifestWrongType, "manifest-wrong-type", Severity::error},
    {Code::hostPathMissing, "host-path-missing", Severity::error},
    {Code::hostPathNotAbsolute, "host-path-not-absolute", Severity::error},
    {Code::hostMissing, "host-missing", Severity::error},
    {Code::allowedOriginsMissing, "allowed-origins-missing", Severity::error},
    {Code::allowedExtensionsMissing, "allowed-extensions-missing", Severity::error},
    {Code::originMalformed, "origin-malformed", Severity::error},
    {Code::extensionNotAllowed, "extension-not-allowed", Severity::error},
    {Code::hostNoReply, "host-no-reply", Severity::error},
    {Code::hostWrongReply, "host-wrong-reply", Severity::error},
    {Code::powershellNotFound, "powershell-not-found", Severity::error},
    {Code::powershellBlocked, "powershell-blocked", Severity::error},
    {Code::powershellConstrained, "powershell-constrained", Severity::error},
    {Code::powershellSlow, "powershell-slow", Severity::warning},
    {Code::officeNotRegistered, "office-not-registered", Severity::warning},
    // "file host": the code's first words, kept for the scripts that read it.
    {Code::fileServerPolicyUnreadable, "file-host-policy-unreadable", Severity::error},
});
static_assert(findingCodes.size() == codeCount, "findingCodes has one row per Code");
static_assert(inEnumOrder<&CodeInfo::code>(findingCodes),
              "findingCodes' rows are in the order of Code");

constexpr const CodeInfo& codeInfo(Code code) { return findingCodes[static_cast<std::size_t>(code)]; }
constexpr std::string_view codeText(Code code) { return codeInfo(code).text; }
constexpr std::string_view severityText(Severity severity) { return severity == Severity::error ? "error" : "warning"; }

struct Finding {
  Code code;
  std::string message;  // what is wrong and what to do, one line

  // The severity its code has in findingCodes: no finding has another.
  constexpr Severity severity() const { return codeInfo(code).severity; }
};
inline Finding finding(Code code, std::string message) { return {code, std::move(message)}; }

inline bool hasError(const std::vector<Finding>& findings) {
  for (const auto& f : findings) {
    if (f.severity() == Severity::error) return true;
  }
  return false;
}

}  // namespace docbridge::doctor
