#include "file_server_policy.h"

#include "link_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace docbridge {
namespace {

using State = FileServerPolicy::State;

FileServerPolicy listing(std::vector<std::string> servers) {
  return {FileServerPolicy::State::listed, std::move(servers), ""};
}

TEST(CheckFileServer, ThePolicyDecidesWhichServersALinkMayName) {
  const FileServerPolicy absent;
  const FileServerPolicy unreadable{FileServerPolicy::State::unreadable, {}, "value 1 is not a string"};
  const FileServerPolicy list = listing({"files.corp.example", "SRV", "dav@SSL", ""});
  // The policy in force, the server a link names (as read: ASCII letters in
  // lower case), whether it may.
  const std::vector<std::tuple<FileServerPolicy, std::string, bool>> cases = {
      {absent, "attacker.example", true},
      {list, "srv", true},
      {list, "files.corp.example", true},
      {list, "dav@ssl", true},
      {list, "attacker.example", false},
      {list, "srv.attacker.example", false},
      {list, "sr", false},
      {list, "dav", false},  // the suffix is part of the name
      {list, "srv@ssl", false},
      // An empty listed name matches nothing.
      {list, "", false},
      {listing({}), "srv", false},
      // Only ASCII letters fold.
      {listing({"\xC3\xA9srv"}), "\xC3\x89srv", false},
      {listing({"B\xC3\xBC" "cher.example"}), "b\xC3\xBC" "cher.example", true},
      {unreadable, "srv", false},
  };
  for (const auto& [policy, server, allowed] : cases) {
    SCOPED_TRACE(server);
    const Status status = checkFileServer(policy, server);
    EXPECT_EQ(status.has_value(), allowed);
    if (!status) {
      EXPECT_EQ(status.error().text(), "file host is not allowed by policy: " + server);
      EXPECT_EQ(linkRefusalOf(status.error()), policy.state == State::unreadable
                                                     ? LinkRefusal::fileServerPolicyUnreadable
                                                     : LinkRefusal::fileServerNotAllowed);
    }
  }
}

// The policy judges where a link leads, as read once (file_location.h): a
// drive always passes, a share only on a listed server, however the page
// spelled its name.
TEST(CheckFileServerPolicy, OnlyTheListedServersAndLocalDrivesPass) {
  const FileServerPolicy listed = listing({"files.corp.example"});
  const FileServerPolicy unreadable{State::unreadable, {}, "value 1 is not a string"};
  const std::vector<std::tuple<std::string, bool, bool>> cases = {
      // file URL, allowed by `listed`, by `unreadable`
      {"file://files.corp.example/share/Plan%20Q3.docx", true, false},
      {"file://files.corp.example/share/%C3%9Cbersicht%20%C3%A4%C3%B6.xlsx", true, false},
      {"file://files.corp.example/share/\xC3\x9C" "bersicht.xlsx", true, false},
      {"file://files.corp.example/Team%20Share/Q3/Report%E2%80%93final.docx", true, false},
      {"file://files.corp.example/share/..a/b.c/a.b.docx", true, false},
      {"file://files.corp.example/share/...docx", true, false},
      {"file://files.corp.example/My%20Docs/Caf\xC3\xA9 .. Plan/a.docx", true, false},
      {"file://FILES.CORP.EXAMPLE/share/%41%7e%28x%29.docx", true, false},
      {"file://Files.Corp.Example@SSL/DavWWWRoot/a.docx", false, false},
      {"file://evil/share/a.docx", false, false},
      {"file://files.corp.example.evil/share/a.docx", false, false},
      {"file://localhost/C:/Docs/a.docx", true, true},
      {"file:///C:/Docs/Plan%20Q3.docx", true, true},
      {"file:///C:/Docs/a.docx", true, true},
  };
  for (const auto& [fileUrl, byList, byUnreadable] : cases) {
    SCOPED_TRACE(fileUrl);
    const Result<FileLocation> location = readFileUrl(fileUrl);
    ASSERT_TRUE(location.has_value()) << location.error().text();
    EXPECT_TRUE(checkFileServerPolicy({}, *location).has_value());
    EXPECT_EQ(checkFileServerPolicy(listed, *location).has_value(), byList);
    EXPECT_EQ(checkFileServerPolicy(unreadable, *location).has_value(), byUnreadable);
  }
  const Status other = checkFileServerPolicy(listed, *readFileUrl("file://EVIL/share/a.docx"));
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().text(), "file host is not allowed by policy: evil");
  EXPECT_EQ(linkRefusalOf(other.error()), LinkRefusal::fileServerNotAllowed);
}

}  // namespace
}  // namespace docbridge
