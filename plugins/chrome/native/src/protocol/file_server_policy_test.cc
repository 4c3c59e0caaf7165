#include "file_server_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace docbridge {
namespace {

TEST(FileUrlServer, OnlyDrivePathsAreLocalEverythingElseNamesAServer) {
  struct Case {
    std::string fileUrl;
    std::optional<std::string> server;  // nothing: local
  };
  const std::vector<Case> cases = {
      {"file:///C:/Docs/a.docx", std::nullopt},
      {"file:///c:\\Docs\\a.docx", std::nullopt},
      {"file://localhost/D:\\Docs\\a.docx", std::nullopt},
      {"file://localhost/D:/a.docx", std::nullopt},
      // Every spelling Windows reads as a share names the server.
      {"file://srv/share/a.docx", "srv"},
      {"file:////srv/share/a.docx", "srv"},
      {"file:///\\\\srv\\share\\a.docx", "srv"},
      {"file://///srv/share/a.docx", "srv"},
      {"file://\\srv\\share/a.docx", "srv"},
      {"file://SRV.example.com\\share\\a.docx", "SRV.example.com"},
      // WebDAV suffixes belong to the name.
      {"file://srv@SSL/DavWWWRoot/a.docx", "srv@SSL"},
      {"file://srv@SSL@8443/a.docx", "srv@SSL@8443"},
      {"file://srv@8080/a.docx", "srv@8080"},
      {"file://%73rv/share/a.docx", "%73rv"},
      // Near misses of a drive path are not local.
      {"file://localhost/share/a.docx", "localhost"},
      {"file://LOCALHOST/C:/a.docx", "LOCALHOST"},
      {"file:////C:/a.docx", "C:"},
      {"file:///C:a.docx", "C:a.docx"},
      {"file:///C|/a.docx", "C|"},
      {"file:///1:/a.docx", "1:"},
      {"file:///Docs/a.docx", "Docs"},
      {"file://C:/a.docx", "C:"},
      {"file://localhost//C:/a.docx", "localhost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileUrl);
    const std::optional<std::string_view> server = fileUrlServer(c.fileUrl);
    EXPECT_EQ(server ? std::optional<std::string>(*server) : std::nullopt, c.server);
  }
}

FileServerPolicy listing(std::vector<std::string> servers) {
  return {FileServerPolicy::State::listed, std::move(servers), ""};
}

TEST(CheckFileServer, ThePolicyDecidesWhichServersALinkMayName) {
  const FileServerPolicy absent;
  const FileServerPolicy unreadable{FileServerPolicy::State::unreadable, {}, "value 1 is not a string"};
  const FileServerPolicy list = listing({"files.corp.example", "srv", "dav@SSL", ""});
  // The policy in force, the server a link names, whether it may.
  const std::vector<std::tuple<FileServerPolicy, std::string, bool>> cases = {
      {absent, "attacker.example", true},
      {absent, "%73rv", true},
      {list, "srv", true},
      {list, "SRV", true},
      {list, "Files.Corp.Example", true},
      {list, "DAV@ssl", true},
      {list, "attacker.example", false},
      {list, "srv.attacker.example", false},
      {list, "sr", false},
      {list, "dav", false},  // the suffix is part of the name
      {list, "srv@SSL", false},
      {list, "%73rv", false},
      {listing({"%73rv"}), "%73rv", false},
      // An empty listed name matches nothing.
      {list, "", false},
      {listing({}), "srv", false},
      // Only ASCII letters fold.
      {listing({"\xC3\xA9srv"}), "\xC3\x89srv", false},
      {unreadable, "srv", false},
  };
  for (const auto& [policy, server, allowed] : cases) {
    SCOPED_TRACE(server);
    const Status status = checkFileServer(policy, server);
    EXPECT_EQ(status.has_value(), allowed);
    if (!status) {
      EXPECT_EQ(status.error().text(), "file host is not allowed by policy: " + server);
    }
  }
}

}  // namespace
}  // namespace docbridge
