#include "server_standing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace docbridge {
namespace {

// What Windows would map: names an administrator assigned to a zone. "ssl"
// is there to show that a WebDAV suffix never reaches the mapping, where
// "file://attacker.example@SSL/" could read as the user "attacker.example"
// on the host "SSL".
ServerZone zoneOf(std::string_view hostName) {
  static const std::map<std::string, ServerZone, std::less<>> assigned = {
      {"files.corp.example", ServerZone::intranet},
      {"dav.partner.example", ServerZone::trusted},
      {"10.1.2.3", ServerZone::intranet},
      {"attacker.example", ServerZone::other},
      {"ssl", ServerZone::intranet},
  };
  EXPECT_EQ(hostName.find_first_of("@%"), std::string_view::npos) << hostName;
  EXPECT_TRUE(std::ranges::all_of(hostName, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << hostName;
  const auto found = assigned.find(hostName);
  return found == assigned.end() ? ServerZone::unknown : found->second;
}

TEST(ServerStanding, IntranetServersOpenAtOnceOthersNeedConsent) {
  struct Case {
    std::string fileUrl;
    std::optional<std::string> server;  // nothing: a local file, no standing
    bool intranet;
  };
  const std::vector<Case> cases = {
      {"file:///C:/Docs/a.docx", std::nullopt, false},
      {"file://localhost/C:/Docs/a.docx", std::nullopt, false},
      // Single ASCII labels are the intranet, WebDAV suffixes aside; the
      // server in one spelling.
      {"file://fs01/share/a.docx", "fs01", true},
      {"file://FS-01_b/share/a.docx", "fs-01_b", true},
      {"file://fs01@SSL/DavWWWRoot/a.docx", "fs01@ssl", true},
      {"file://fs01@8080/share/a.docx", "fs01@8080", true},
      {"file://xn--bcher-kva/share/a.docx", "xn--bcher-kva", true},
      // Names outside ASCII, with dots or without, escaped or not: never
      // without consent, and never asked of the zone mapping.
      {"file://b\xC3\xBC" "cher/share/a.docx", "b\xC3\xBC" "cher", false},
      {"file://b%C3%BC" "cher.example/share/a.docx", "b\xC3\xBC" "cher.example", false},
      {"file://files%E3%80%82corp%E3%80%82example/share/a.docx", "files\xE3\x80\x82" "corp\xE3\x80\x82" "example", false},
      // Names with dots and addresses: not without the zone's word...
      {"file://attacker.example/share/a.docx", "attacker.example", false},
      {"file://attacker.example@SSL/DavWWWRoot/a.docx", "attacker.example@ssl", false},
      {"file://192.168.1.10/share/a.docx", "192.168.1.10", false},
      // ...which the zone mapping gives for intranet and trusted sites.
      {"file://files.corp.example/share/a.docx", "files.corp.example", true},
      {"file://FILES.Corp.Example/share/a.docx", "files.corp.example", true},
      {"file://dav.partner.example@SSL/DavWWWRoot/a.docx", "dav.partner.example@ssl", true},
      {"file://10.1.2.3/share/a.docx", "10.1.2.3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileUrl);
    const std::string link = "ms-word:ofe|u|" + c.fileUrl;
    const LinkPlan plan = planLink(link, [] { return FileServerPolicy{}; });
    ASSERT_TRUE(plan.open.has_value()) << plan.refusal->text;
    const std::optional<ServerStanding> standing = serverStanding(plan, zoneOf);
    ASSERT_EQ(standing.has_value(), c.server.has_value());
    if (!standing) continue;
    EXPECT_EQ(standing->server, *c.server);
    EXPECT_FALSE(standing->policyInForce);
    EXPECT_EQ(standing->intranet, c.intranet);
    EXPECT_EQ(standing->needsConsent, !c.intranet);

    // Under a policy, listed or unreadable, the policy has decided: nothing
    // is asked, whether it lets the server through or not.
    for (const FileServerPolicy& policy : {FileServerPolicy{FileServerPolicy::State::listed, {*c.server}, ""},
                                           FileServerPolicy{FileServerPolicy::State::unreadable, {}, "why"}}) {
      const LinkPlan underPolicy = planLink(link, [&] { return policy; });
      const std::optional<ServerStanding> decided = serverStanding(underPolicy, [](std::string_view) -> ServerZone {
        ADD_FAILURE() << "the zone is not asked under a policy";
        return ServerZone::unknown;
      });
      ASSERT_TRUE(decided.has_value());
      EXPECT_TRUE(decided->policyInForce);
      EXPECT_FALSE(decided->needsConsent);
    }
  }
}

TEST(ServerStanding, NoneForALinkRefusedBeforeItsServerIsRead) {
  const LinkPlan plan = planLink("ms-word:ofe|u|file://attacker.example/a.exe", [] { return FileServerPolicy{}; });
  EXPECT_FALSE(serverStanding(plan, zoneOf).has_value());
}

}  // namespace
}  // namespace docbridge
