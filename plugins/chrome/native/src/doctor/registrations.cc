#include "registrations.h"

#include <algorithm>

#include "windows_path.h"

namespace docbridge::doctor {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

Lookup registryLookup(std::vector<Candidate> found, const std::optional<HostPolicy>& policy, ManifestKind kind,
                      const std::string& name) {
  Lookup lookup;
  const bool userLevel = !policy || policy->userLevelHosts;
  if (policy && (contains(policy->blocklist, "*") || contains(policy->blocklist, name)) &&
      !contains(policy->allowlist, name)) {
    lookup.findings.push_back(finding(Code::blockedByPolicy, "the policy " + policy->key +
                                                                 "\\NativeMessagingBlocklist blocks " + name +
                                                                 ": ask the administrator to add it to NativeMessagingAllowlist"));
  }
  std::vector<Candidate> ignored;  // user-level keys the policy turns off
  for (Candidate& candidate : found) {
    (candidate.userLevel && !userLevel ? ignored : lookup.candidates).push_back(std::move(candidate));
  }
  for (const auto& c : ignored) {
    // An error only when the browser is left with nothing.
    const Code code = lookup.candidates.empty() ? Code::userLevelDisabled : Code::userLevelIgnored;
    lookup.findings.push_back(finding(code, "the policy NativeMessagingUserLevelHosts=0 in " + policy->key +
                                                " makes the browser ignore " + c.place + ": install with --system"));
  }
  if (!lookup.candidates.empty() && kind == ManifestKind::chromium) {
    const Candidate& winner = lookup.candidates.front();
    if (!isAbsoluteWindowsPath(std::string_view(winner.manifest))) {
      lookup.findings.push_back(finding(Code::registryPathNotAbsolute,
                                        winner.place + " holds \"" + winner.manifest +
                                            "\", not an absolute path: reinstall to rewrite it"));
    }
  }
  return lookup;
}

std::size_t winningRegistration(const Lookup& lookup, const BrokenAt& broken) {
  std::size_t won = 0;
  if (lookup.firstUsableWins) {
    while (won + 1 < lookup.candidates.size() && broken(won)) ++won;
  }
  return won;
}

std::vector<Finding> unusedRegistrations(const Lookup& lookup, std::size_t winner, std::string_view browser,
                                         const BrokenAt& broken) {
  std::vector<Finding> findings;
  const Candidate& used = lookup.candidates[winner];
  for (std::size_t i = 0; i < winner; ++i) {
    findings.push_back(finding(Code::shadowed, std::string(browser) + " passes over the broken " +
                                                   lookup.candidates[i].manifest + " to " + used.manifest +
                                                   ": remove the broken one"));
  }
  const bool winnerBroken = broken(winner);
  for (std::size_t i = winner + 1; i < lookup.candidates.size(); ++i) {
    const Candidate& hidden = lookup.candidates[i];
    std::string message = used.place + " hides " + hidden.place + " (" + hidden.manifest + ")";
    if (winnerBroken && !broken(i)) {
      findings.push_back(finding(Code::staleInstall, "stale install: " + message +
                                                         ", which would work: remove the broken registration at " +
                                                         used.place));
    } else {
      findings.push_back(finding(Code::shadowed, message + ": remove the one not meant to be used"));
    }
  }
  return findings;
}

}  // namespace docbridge::doctor
