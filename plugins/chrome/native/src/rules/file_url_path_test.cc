#include "file_url_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link_refusal.h"

namespace docbridge {
namespace {

struct PathCase {
  std::string fileUrl;
  // The path, or the refusal's text and code.
  std::string path;
  std::optional<LinkRefusal> code = std::nullopt;
};

PathCase made(std::string fileUrl, std::string path) { return {std::move(fileUrl), std::move(path)}; }
PathCase refused(std::string fileUrl, LinkRefusal code, std::string text) {
  return {std::move(fileUrl), std::move(text), code};
}

const std::string noWindowsPath =
    "file URL names no Windows path: only file://server/share/..., file:///X:/... and file://localhost/X:/... do";
const std::string segment = "Windows path is not allowed: a segment ";
const std::string character = "Windows path is not allowed: it holds ";
const std::string undecodable = "file URL does not decode to a Windows path: ";

TEST(WindowsPathOfFileUrl, MakesThePathOfEachPlainFormAndRefusesTheRest) {
  const std::vector<PathCase> cases = {
      made("file://fs01/share/Projects/", "\\\\fs01\\share\\Projects\\"),
      made("file://fs01/share/a.txt", "\\\\fs01\\share\\a.txt"),
      made("file://fs01/share", "\\\\fs01\\share"),
      made("file://fs01.corp.example/share/a", "\\\\fs01.corp.example\\share\\a"),
      made("file://dav@SSL/DavWWWRoot/a", "\\\\dav@SSL\\DavWWWRoot\\a"),
      made("file:///C:/a", "C:\\a"),
      made("file:///C:/", "C:\\"),
      made("file:///d:\\Docs\\a.txt", "d:\\Docs\\a.txt"),
      made("file://localhost/C:/Docs/", "C:\\Docs\\"),
      // Escapes decoded as UTF-8; letter case and everything else as written.
      made("file://fs01/share/Q3%20Plan/J%C3%BCrgen's/", "\\\\fs01\\share\\Q3 Plan\\J\xC3\xBCrgen's\\"),
      made("file://fs01/share/J\xC3\xBCrgen/", "\\\\fs01\\share\\J\xC3\xBCrgen\\"),
      made("file://fs01/share/100%25 $(x) `y`.TXT", "\\\\fs01\\share\\100% $(x) `y`.TXT"),
      // An escaped separator is a separator: the segments are checked after decoding.
      made("file://fs01/share/a%2Fb%5Cc", "\\\\fs01\\share\\a\\b\\c"),
      made("file://fs01/share/..a/b.c/.x", "\\\\fs01\\share\\..a\\b.c\\.x"),

      // Only the plain forms: others are read as another server by someone.
      refused("file:////fs01/share/a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file:///\\\\fs01\\share\\a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://localhost//evil/share/a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://localhost/share/a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://LOCALHOST/C:/a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file:///etc/passwd", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file:///C:", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file:///C|/a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://fs01", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://fs01\\share\\a", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("http://fs01/share/a", LinkRefusal::noWindowsPath, noWindowsPath),
      // A server and a share, at least; a server's name is never decoded.
      refused("file://fs01/", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://fs01//evil/share/", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://fs01/\\evil\\share\\", LinkRefusal::noWindowsPath, noWindowsPath),
      refused("file://%66s01/share/a", LinkRefusal::noWindowsPath, noWindowsPath),

      // Nothing that climbs, however it is spelt.
      refused("file://fs01/share/../../evil/a", LinkRefusal::windowsPathSegment, segment + "is \"..\""),
      refused("file://fs01/../evil/share/", LinkRefusal::windowsPathSegment, segment + "is \"..\""),
      refused("file://fs01/share/%2E%2E/a", LinkRefusal::windowsPathSegment, segment + "is \"..\""),
      refused("file://fs01/share/a%2F..%2Fb", LinkRefusal::windowsPathSegment, segment + "is \"..\""),
      refused("file:///C:/Docs/./a", LinkRefusal::windowsPathSegment, segment + "is \".\""),
      refused("file:///C:/..", LinkRefusal::windowsPathSegment, segment + "is \"..\""),
      refused("file://fs01/share/.../a", LinkRefusal::windowsPathSegment,
              segment + "is made only of dots, spaces or characters like dots"),
      refused("file://fs01/share/%EF%BC%8E%EF%BC%8E/a", LinkRefusal::windowsPathSegment,
              segment + "is made only of dots, spaces or characters like dots"),
      refused("file://fs01/share/Q3./a", LinkRefusal::windowsPathSegment, segment + "ends in a dot or a space"),
      refused("file://fs01/share/a%20", LinkRefusal::windowsPathSegment, segment + "ends in a dot or a space"),
      refused("file://fs01/share//a", LinkRefusal::windowsPathSegment, segment + "is empty"),
      refused("file:///C:/Docs\\/a/", LinkRefusal::windowsPathSegment, segment + "is empty"),

      // Nothing a name cannot hold, nor a control character.
      refused("file://fs01/share/a%00.txt", LinkRefusal::windowsPathCharacter, character + "a control character"),
      refused("file://fs01/share/a%0Ab", LinkRefusal::windowsPathCharacter, character + "a control character"),
      refused("file://fs01/share/a%C2%85b", LinkRefusal::windowsPathCharacter, character + "a control character"),
      refused("file://fs01/share/a.txt%3A%24DATA", LinkRefusal::windowsPathCharacter, character + "\":\""),
      refused("file://fs01/share/%2A.docx", LinkRefusal::windowsPathCharacter, character + "\"*\""),
      refused("file://fs01/share/a%3Fb", LinkRefusal::windowsPathCharacter, character + "\"?\""),
      refused("file://fs01/share/a%22b", LinkRefusal::windowsPathCharacter, character + "\"\"\""),
      refused("file://fs01/share/a<b>", LinkRefusal::windowsPathCharacter, character + "\"<\""),
      refused("file://fs01/share/a|b", LinkRefusal::windowsPathCharacter, character + "\"|\""),
      refused("file://fs01:445/share/a", LinkRefusal::windowsPathCharacter, character + "\":\""),
      // The server's name is held to the same, as written.
      refused(std::string("file://fs\0\x10" "01/share/a", 21), LinkRefusal::windowsPathCharacter,
              character + "a control character"),
      refused("file://fs\xC2\x85" "01/share/a", LinkRefusal::windowsPathCharacter, character + "a control character"),
      refused("file://fs\xFF" "01/share/a", LinkRefusal::windowsPathUndecodable, undecodable + "it is not UTF-8"),

      refused("file://fs01/share/100%", LinkRefusal::windowsPathUndecodable, undecodable + "a \"%\" starts no escape"),
      refused("file://fs01/share/%zz", LinkRefusal::windowsPathUndecodable, undecodable + "a \"%\" starts no escape"),
      refused("file://fs01/share/%C3", LinkRefusal::windowsPathUndecodable, undecodable + "it is not UTF-8"),
      refused("file://fs01/share/%ED%A0%80", LinkRefusal::windowsPathUndecodable, undecodable + "it is not UTF-8"),
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.fileUrl);
    const Result<std::string> path = windowsPathOfFileUrl(c.fileUrl);
    if (!c.code) {
      ASSERT_TRUE(path.has_value()) << path.error().text();
      EXPECT_EQ(*path, c.path);
    } else {
      ASSERT_FALSE(path.has_value()) << *path;
      EXPECT_EQ(path.error().text(), c.path);
      EXPECT_EQ(linkRefusalOf(path.error()), c.code) << linkRefusalWord(*c.code);
    }
  }
}

}  // namespace
}  // namespace docbridge
