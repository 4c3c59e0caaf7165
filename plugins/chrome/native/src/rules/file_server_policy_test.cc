#include "file_server_policy.h"

#include "link_refusal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace docbridge {
namespace {

using State = FileServerPolicy::State;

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
      EXPECT_EQ(linkRefusalOf(status.error()), policy.state == State::unreadable
                                                     ? LinkRefusal::fileServerPolicyUnreadable
                                                     : LinkRefusal::fileServerNotAllowed);
    }
  }
}

// While a policy is in force, a path whose reading depends on who resolves
// it is refused, whatever server it seems to name, local paths included.
TEST(CheckFileServerPolicy, APathThatResolvesElsewhereIsRefusedWhileAPolicyIsInForce) {
  const FileServerPolicy listed{State::listed, {"files.corp.example"}, ""};
  const FileServerPolicy unreadable{State::unreadable, {}, "value 1 is not a string"};
  const FileServerPolicy absent;
  struct Reason {
    LinkRefusal code;
    std::string text;
  };
  const Reason dotSegment{LinkRefusal::pathDotSegment, "file path is not allowed by policy: a segment is \"..\""};
  const Reason oneDot{LinkRefusal::pathDotSegment, "file path is not allowed by policy: a segment is \".\""};
  const Reason control{LinkRefusal::pathControlCharacter,
                       "file path is not allowed by policy: it holds a control character"};
  const Reason notUtf8{LinkRefusal::pathNotUtf8, "file path is not allowed by policy: it is not UTF-8"};
  const Reason noEscape{LinkRefusal::pathBadEscape, "file path is not allowed by policy: a \"%\" starts no escape"};
  const auto encoded = [](std::string what) {
    return Reason{LinkRefusal::pathEncodedCharacter,
                  "file path is not allowed by policy: it holds an encoded \"" + what + "\""};
  };
  const Reason dotLike{LinkRefusal::pathDotLikeSegment,
                       "file path is not allowed by policy: a segment is made only of dots, spaces or characters like "
                       "dots"};
  const Reason trailing{LinkRefusal::pathTrailingDotOrSpace,
                        "file path is not allowed by policy: a segment ends in a dot or a space"};
  struct Case {
    std::string fileUrl;
    Reason reason;  // the same under a listed and an unreadable policy
  };
  const std::vector<Case> cases = {
      // Classed local by their drive, but resolved they name \\evil\share.
      {"file:///C:/..//evil/share/a.docx", dotSegment},
      {"file:///C:\\..\\\\evil\\share\\a.docx", dotSegment},
      {"file://localhost/C:/../..//evil/share/a.docx", dotSegment},
      // The listed server, resolved away: file:////evil/share/a.docx.
      {"file:////files.corp.example/../evil/share/a.docx", dotSegment},
      {"file://files.corp.example\\..\\evil\\share\\a.docx", dotSegment},
      {"file://files.corp.example/share/../../evil/a.docx", dotSegment},
      {"file://files.corp.example/share/./a.docx", oneDot},
      {"file://files.corp.example/share/.", oneDot},
      // Dot segments spelled with escapes, of either case.
      {"file://files.corp.example/%2e%2e/evil/share/a.docx", dotSegment},
      {"file://files.corp.example/%2E./evil/share/a.docx", dotSegment},
      {"file://files.corp.example/.%2E\\evil\\share\\a.docx", dotSegment},
      {"file://files.corp.example/share/%2e/a.docx", oneDot},
      // Encoded separators and percent signs: decoded once more, they are another path.
      {"file://files.corp.example/share%2F..%2F..%2Fevil/a.docx", encoded("/")},
      {"file://files.corp.example/share%2f..%2fevil/a.docx", encoded("/")},
      {"file://files.corp.example%5C..%5Cevil/share/a.docx", encoded("\\")},
      {"file://files.corp.example/share/%252e%252e/a.docx", encoded("%")},
      {"file://files.corp.example/100%25.docx", encoded("%")},
      {"file://files.corp.example/share/100%.docx", noEscape},
      {"file://files.corp.example/share/a%2.docx", noEscape},
      {"file://files.corp.example/share/a%zz.docx", noEscape},
      // NUL and other controls, escaped (validation refuses them raw).
      {"file://files.corp.example/share/a%00.docx", control},
      {"file://files.corp.example%00/share/a.docx", control},
      {"file://files.corp.example/share/a%0A.docx", control},
      {"file://files.corp.example/share/a%7F.docx", control},
      {"file://files.corp.example/share/a%C2%85.docx", control},
      {"file://files.corp.example/share/a%C2%9B.docx", control},
      // Escapes that are not UTF-8: overlong "/" and ".", a surrogate, stray bytes.
      {"file://files.corp.example/share%C0%AF..%C0%AFevil/a.docx", notUtf8},
      {"file://files.corp.example/%C0%AE%C0%AE/evil/a.docx", notUtf8},
      {"file://files.corp.example/share/%ED%A0%80.docx", notUtf8},
      {"file://files.corp.example/share/%FF.docx", notUtf8},
      {"file://files.corp.example/share/%C3.docx", notUtf8},
      {"file://files.corp.example/share/\xC3.docx", notUtf8},
      // Segments that only look like dots, or lose their last dot or space to Windows.
      {"file://files.corp.example/share/.. /a.docx", dotLike},
      {"file://files.corp.example/share/.../a.docx", dotLike},
      {"file://files.corp.example/share/%20/a.docx", dotLike},
      {"file://files.corp.example/\xEF\xBC\x8E\xEF\xBC\x8E/evil/a.docx", dotLike},
      {"file://files.corp.example/%EF%BC%8E%EF%BC%8E/evil/a.docx", dotLike},
      {"file://files.corp.example/%E2%80%A4%E2%80%A4/evil/a.docx", dotLike},
      {"file://files.corp.example/%E2%80%A5/evil/a.docx", dotLike},
      {"file://files.corp.example/%EF%B9%92.%20/evil/a.docx", dotLike},
      {"file://files.corp.example/share/..a/b../a.b.docx", trailing},
      {"file://files.corp.example/share/Q3./a.docx", trailing},
      {"file://files.corp.example/share/Q3%20/a.docx", trailing},
      {"file://files.corp.example./share/a.docx", trailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileUrl);
    const Status path = checkFileUrlPath(c.fileUrl);
    ASSERT_FALSE(path.has_value());
    EXPECT_EQ(path.error().text(), c.reason.text);
    EXPECT_EQ(linkRefusalOf(path.error()), c.reason.code);
    // Refused under either policy, by this rule or, for a spelling that is
    // not plain, before it.
    for (const FileServerPolicy* policy : {&listed, &unreadable}) {
      const Status allowed = checkFileServerPolicy(*policy, c.fileUrl);
      ASSERT_FALSE(allowed.has_value());
      const std::optional<LinkRefusal> code = linkRefusalOf(allowed.error());
      EXPECT_TRUE(code == c.reason.code || code == LinkRefusal::notAPlainFileUrl) << allowed.error().text();
    }
    // Without a policy nothing changes: the link goes on as before.
    EXPECT_TRUE(checkFileServerPolicy(absent, c.fileUrl).has_value());
  }
}

TEST(CheckFileServerPolicy, OrdinaryLinksToTheListedServerStayAllowed) {
  const FileServerPolicy listed{State::listed, {"files.corp.example"}, ""};
  const std::vector<std::string> allowed = {
      "file://files.corp.example/share/Plan%20Q3.docx",
      "file://files.corp.example/share/%C3%9Cbersicht%20%C3%A4%C3%B6.xlsx",
      "file://files.corp.example/share/\xC3\x9C" "bersicht.xlsx",
      "file://files.corp.example/Team%20Share/Q3/Report%E2%80%93final.docx",
      "file://files.corp.example/share/..a/b.c/a.b.docx",
      "file://files.corp.example/share/...docx",
      "file://files.corp.example/share\\sub\\a.docx",
      "file://files.corp.example/My%20Docs/Caf\xC3\xA9 .. Plan/a.docx",
      "file://localhost/C:/Docs/a.docx",
      "file://FILES.CORP.EXAMPLE/share/%41%7e%28x%29.docx",
      "file:///C:/Docs/Plan%20Q3.docx",
      "file:///C:/Docs/a.docx",
  };
  for (const std::string& fileUrl : allowed) {
    SCOPED_TRACE(fileUrl);
    const Status verdict = checkFileServerPolicy(listed, fileUrl);
    EXPECT_TRUE(verdict.has_value()) << verdict.error().text();
  }
  // A clean path still has to name a listed server.
  const Status other = checkFileServerPolicy(listed, "file://evil/share/a.docx");
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().text(), "file host is not allowed by policy: evil");
  EXPECT_EQ(linkRefusalOf(other.error()), LinkRefusal::fileServerNotAllowed);
}

// While a policy is in force only the plain spellings of a file URL pass,
// whatever server the others seem to name.
TEST(CheckFileServerPolicy, OnlyPlainFormsPassWhileAPolicyIsInForce) {
  const FileServerPolicy listed{State::listed, {"files.corp.example", "localhost"}, ""};
  const std::vector<std::string> notPlain = {
      // Parsers that drop "localhost" see \\evil\share.
      "file://localhost//evil/share/a.docx",
      "file://localhost/\\\\evil\\share\\a.docx",
      "file://localhost/share/a.docx",
      "file://LOCALHOST//evil/share/a.docx",
      "file://LOCALHOST/C:/a.docx",
      // The four-slash and backslash spellings of a share.
      "file:////files.corp.example/share/a.docx",
      "file://///files.corp.example/share/a.docx",
      "file:///\\\\files.corp.example\\share\\a.docx",
      "file://\\files.corp.example\\share/a.docx",
      "file://files.corp.example\\share\\a.docx",
      // Near misses of a drive path.
      "file:///Docs/a.docx",
      "file:///C:a.docx",
      "file:///C|/a.docx",
      // No path after the server.
      "file://files.corp.example.docx",
  };
  for (const std::string& fileUrl : notPlain) {
    SCOPED_TRACE(fileUrl);
    const Status allowed = checkFileServerPolicy(listed, fileUrl);
    ASSERT_FALSE(allowed.has_value());
    EXPECT_EQ(linkRefusalOf(allowed.error()), LinkRefusal::notAPlainFileUrl);
    EXPECT_EQ(allowed.error().text(),
              "file URL is not allowed by policy: only file://server/..., file:///X:/... and "
              "file://localhost/X:/... are");
    EXPECT_TRUE(checkFileServerPolicy({}, fileUrl).has_value());
  }
  for (const std::string fileUrl : {"file:///C:/a.docx", "file://localhost/D:/a.docx", "file:///C:\\Docs\\a.docx",
                                    "file://localhost/C:\\Docs\\a.docx", "file://files.corp.example/s/a.docx"}) {
    SCOPED_TRACE(fileUrl);
    const Status allowed = checkFileServerPolicy(listed, fileUrl);
    EXPECT_TRUE(allowed.has_value()) << allowed.error().text();
  }
}

}  // namespace
}  // namespace docbridge
