#include "registrations.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace docbridge::doctor {
namespace {

const std::string name = "com.zelvora.docbridge";
const Candidate user{"HKEY_CURRENT_USER\\Software\\Google\\Chrome\\NativeMessagingHosts\\" + name,
                     "C:\\Users\\u\\user.json", true};
const Candidate system{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Google\\Chrome\\NativeMessagingHosts\\" + name,
                       "C:\\Program Files\\system.json", false};
const Candidate relative{system.place, "system.json", false};

HostPolicy policy(bool userLevelHosts, std::vector<std::string> blocklist = {},
                  std::vector<std::string> allowlist = {}) {
  return {"SOFTWARE\\Policies\\Google\\Chrome", userLevelHosts, std::move(blocklist), std::move(allowlist)};
}

std::vector<std::string> described(const std::vector<Finding>& findings) {
  std::vector<std::string> texts;
  for (const auto& f : findings) texts.push_back(std::string(severityText(f.severity())) + " " + std::string(codeText(f.code)));
  return texts;
}

// From what a browser's lookup found to the registration it uses and what
// the others mean: the order (user before system), the policies, and where
// the first usable one wins.
TEST(RegistrationsTest, TheWinnerAndWhatTheOthersMean) {
  struct Case {
    const char* name;
    std::vector<Candidate> found;
    std::set<std::string> broken;  // manifests with an error
    std::optional<HostPolicy> policy;
    ManifestKind kind;
    bool firstUsableWins;
    std::string winner;  // its manifest; empty: no registration is left
    std::vector<std::string> findings;
  };
  const auto chromium = ManifestKind::chromium;
  const auto firefox = ManifestKind::firefox;
  const std::vector<Case> cases = {
      {"one registration", {user}, {}, std::nullopt, chromium, false, user.manifest, {}},
      {"the user's hides the system's", {user, system}, {}, std::nullopt, chromium, false, user.manifest,
       {"warning shadowed"}},
      {"a broken winner hides one that would work: a stale install", {user, system}, {user.manifest}, std::nullopt,
       chromium, false, user.manifest, {"error stale-install"}},
      {"a broken winner hides a broken one", {user, system}, {user.manifest, system.manifest}, std::nullopt, chromium,
       false, user.manifest, {"warning shadowed"}},
      {"a working winner hides a broken one", {user, system}, {system.manifest}, std::nullopt, chromium, false,
       user.manifest, {"warning shadowed"}},
      {"the first usable wins: a broken one is passed over", {user, system}, {user.manifest}, std::nullopt, firefox,
       true, system.manifest, {"warning shadowed"}},
      {"the first usable wins, none is: the last is used", {user, system}, {user.manifest, system.manifest},
       std::nullopt, firefox, true, system.manifest, {"warning shadowed"}},
      {"the first usable wins, the first is", {user, system}, {}, std::nullopt, firefox, true, user.manifest,
       {"warning shadowed"}},
      {"user-level hosts off: the system's is used", {user, system}, {}, policy(false), chromium, false,
       system.manifest, {"warning user-level-disabled"}},
      {"user-level hosts off and only the user's", {user}, {}, policy(false), chromium, false, "",
       {"error user-level-disabled"}},
      {"user-level hosts on", {user, system}, {}, policy(true), chromium, false, user.manifest, {"warning shadowed"}},
      {"every host blocked", {system}, {}, policy(true, {"*"}), chromium, false, system.manifest,
       {"error blocked-by-policy"}},
      {"every host blocked but this one allowed", {system}, {}, policy(true, {"*"}, {name}), chromium, false,
       system.manifest, {}},
      {"this host blocked by name", {system}, {}, policy(true, {name}), chromium, false, system.manifest,
       {"error blocked-by-policy"}},
      {"another host blocked", {system}, {}, policy(true, {"com.other"}), chromium, false, system.manifest, {}},
      {"blocked and nothing registered", {}, {}, policy(true, {"*"}), chromium, false, "", {"error blocked-by-policy"}},
      {"a relative manifest path in the key", {relative}, {}, std::nullopt, chromium, false, relative.manifest,
       {"error registry-path-not-absolute"}},
      {"Firefox takes a relative one", {relative}, {}, std::nullopt, firefox, false, relative.manifest, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lookup lookup = registryLookup(c.found, c.policy, c.kind, name);
    lookup.firstUsableWins = c.firstUsableWins;
    std::vector<Finding> findings = lookup.findings;
    if (c.winner.empty()) {
      EXPECT_TRUE(lookup.candidates.empty());
    } else {
      ASSERT_FALSE(lookup.candidates.empty());
      const BrokenAt broken = [&](std::size_t i) { return c.broken.contains(lookup.candidates[i].manifest); };
      const std::size_t won = winningRegistration(lookup, broken);
      EXPECT_EQ(lookup.candidates[won].manifest, c.winner);
      for (auto& f : unusedRegistrations(lookup, won, "Chrome", broken)) findings.push_back(std::move(f));
    }
    EXPECT_EQ(described(findings), c.findings);
  }
}

// The messages name both registrations and say which to remove.
TEST(RegistrationsTest, MessagesSayWhatToRemove) {
  const Lookup lookup{{user, system}, true, {}, {}};
  const BrokenAt firstBroken = [](std::size_t i) { return i == 0; };
  auto passedOver = unusedRegistrations(lookup, 1, "Firefox", firstBroken);
  ASSERT_EQ(passedOver.size(), 1U);
  EXPECT_EQ(passedOver[0].message,
            "Firefox passes over the broken " + user.manifest + " to " + system.manifest + ": remove the broken one");
  auto stale = unusedRegistrations(lookup, 0, "Chrome", firstBroken);
  ASSERT_EQ(stale.size(), 1U);
  EXPECT_EQ(stale[0].message, "stale install: " + user.place + " hides " + system.place + " (" + system.manifest +
                                  "), which would work: remove the broken registration at " + user.place);
  auto shadowed = unusedRegistrations(lookup, 0, "Chrome", [](std::size_t) { return false; });
  ASSERT_EQ(shadowed.size(), 1U);
  EXPECT_EQ(shadowed[0].message,
            user.place + " hides " + system.place + " (" + system.manifest + "): remove the one not meant to be used");
}

// A manifest is read only where the choice depends on it: a working winner
// that the browser takes first says nothing about the ones it hides.
TEST(RegistrationsTest, AskedOnlyWhereItMatters) {
  const Lookup lookup{{user, system, relative}, false, {}, {}};
  std::set<std::size_t> asked;
  const BrokenAt broken = [&](std::size_t i) {
    asked.insert(i);
    return false;
  };
  const std::size_t won = winningRegistration(lookup, broken);
  EXPECT_EQ(won, 0U);
  EXPECT_EQ(unusedRegistrations(lookup, won, "Chrome", broken).size(), 2U);
  EXPECT_EQ(asked, std::set<std::size_t>{0});
}

}  // namespace
}  // namespace docbridge::doctor
