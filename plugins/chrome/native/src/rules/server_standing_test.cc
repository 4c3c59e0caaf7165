#include "server_standing.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace docbridge {
namespace {

// What Windows would map: names an administrator assigned to a zone.
ServerZone zoneOf(std::string_view server) {
  static const std::map<std::string, ServerZone, std::less<>> assigned = {
      {"files.corp.example", ServerZone::intranet},
      {"dav.partner.example@SSL", ServerZone::trusted},
      {"10.1.2.3", ServerZone::intranet},
      {"attacker.example", ServerZone::other},
  };
  const auto found = assigned.find(server);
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
      // Single labels are the intranet, WebDAV suffixes aside.
      {"file://fs01/share/a.docx", "fs01", true},
      {"file://FS-01_b/share/a.docx", "FS-01_b", true},
      {"file://fs01@SSL/DavWWWRoot/a.docx", "fs01@SSL", true},
      {"file://fs01@8080/a.docx", "fs01@8080", true},
      {"file://localhost/share/a.docx", "localhost", true},
      {"file://b\xC3\xBC" "cher/share/a.docx", "b\xC3\xBC" "cher", true},
      {"file://xn--bcher-kva/share/a.docx", "xn--bcher-kva", true},
      // Numbers are IPv4 addresses in disguise.
      {"file://3232235777/share/a.docx", "3232235777", false},
      {"file://0x7f000001/share/a.docx", "0x7f000001", false},
      {"file://0XC0A80001/share/a.docx", "0XC0A80001", false},
      {"file://0177/share/a.docx", "0177", false},
      // Names with dots, addresses, escapes: not without the zone's word.
      {"file://attacker.example/share/a.docx", "attacker.example", false},
      {"file://fs01./share/a.docx", "fs01.", false},
      {"file://192.168.1.10/share/a.docx", "192.168.1.10", false},
      {"file://[fe80::1]/share/a.docx", "[fe80::1]", false},
      {"file://fe80::1/share/a.docx", "fe80::1", false},
      {"file://b\xC3\xBC" "cher.example/share/a.docx", "b\xC3\xBC" "cher.example", false},
      {"file://%66s01/share/a.docx", "%66s01", false},
      {"file://@SSL/share/a.docx", "@SSL", false},
      // ...which the zone mapping gives for intranet and trusted sites.
      {"file://files.corp.example/share/a.docx", "files.corp.example", true},
      {"file://dav.partner.example@SSL/DavWWWRoot/a.docx", "dav.partner.example@SSL", true},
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
