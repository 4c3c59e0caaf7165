#include "file_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link_refusal.h"

namespace docbridge {
namespace {

struct Read {
  FileLocation::Form form;
  std::string server;  // empty for a drive
  std::string hostName;
  ServerKind kind;
  std::string windowsPath;
};

struct SpellingCase {
  std::string fileUrl;
  std::optional<Read> read;  // nothing: refused
  std::optional<LinkRefusal> code = std::nullopt;
  std::string detail = "";  // what the refusal's text says after its code's text, where it matters
};

using Form = FileLocation::Form;
SpellingCase share(std::string url, std::string server, std::string hostName, ServerKind kind, std::string path) {
  return {std::move(url), Read{Form::share, std::move(server), std::move(hostName), kind, std::move(path)}};
}
SpellingCase drive(std::string url, std::string path) {
  return {std::move(url), Read{Form::drive, "", "", ServerKind::hostName, std::move(path)}};
}
SpellingCase refused(std::string url, LinkRefusal code, std::string detail = "") {
  return {std::move(url), std::nullopt, code, std::move(detail)};
}

constexpr ServerKind name = ServerKind::hostName;
constexpr ServerKind ipv4 = ServerKind::ipv4Address;
constexpr ServerKind unicode = ServerKind::unicodeName;

// Every spelling of a file URL a page may write, with what the host reads in
// it: the server every decision is made on and the path Windows opens, or
// the reason it is refused. The refused ones are those some reader (Windows'
// PathCreateFromUrlW, Office, a URL parser) reads as another server.
const std::vector<SpellingCase>& spellingCases() {
  using R = LinkRefusal;
  static const std::vector<SpellingCase> cases = {
      // The plain forms: a share, a drive, a drive after localhost.
      share("file://fs01/share/Projects/", "fs01", "fs01", name, "\\\\fs01\\share\\Projects\\"),
      share("file://fs01/share/a.docx", "fs01", "fs01", name, "\\\\fs01\\share\\a.docx"),
      share("file://fs01/share", "fs01", "fs01", name, "\\\\fs01\\share"),
      share("file://FS-01_b/share/a.docx", "fs-01_b", "fs-01_b", name, "\\\\FS-01_b\\share\\a.docx"),
      share("file://Files.Corp.example/share/a", "files.corp.example", "files.corp.example", name,
            "\\\\Files.Corp.example\\share\\a"),
      share("file://xn--bcher-kva.example/share/a", "xn--bcher-kva.example", "xn--bcher-kva.example", name,
            "\\\\xn--bcher-kva.example\\share\\a"),
      drive("file:///C:/Docs/a.docx", "C:\\Docs\\a.docx"),
      drive("file:///C:/", "C:\\"),
      drive("file:///d:/Docs/", "d:\\Docs\\"),
      drive("file://localhost/C:/Docs/a.docx", "C:\\Docs\\a.docx"),
      // WebDAV: the suffix is part of the server, not of its name.
      share("file://fs01@SSL/DavWWWRoot/a.docx", "fs01@ssl", "fs01", name, "\\\\fs01@SSL\\DavWWWRoot\\a.docx"),
      share("file://fs01@8080/x/a.docx", "fs01@8080", "fs01", name, "\\\\fs01@8080\\x\\a.docx"),
      share("file://dav.example@ssl@8443/x/a", "dav.example@ssl@8443", "dav.example", name,
            "\\\\dav.example@ssl@8443\\x\\a"),
      // IPv4 addresses in their one plain form.
      share("file://192.168.1.10/share/a", "192.168.1.10", "192.168.1.10", ipv4, "\\\\192.168.1.10\\share\\a"),
      share("file://0.0.0.0/share/a", "0.0.0.0", "0.0.0.0", ipv4, "\\\\0.0.0.0\\share\\a"),
      // Names outside ASCII: percent-encoded as a URL parser writes them (and
      // as the extension sends them), or as UTF-8; their full stops that are
      // not ASCII stay inside the name.
      share("file://b%C3%BCcher.example/share/a.docx", "b\xC3\xBC" "cher.example", "b\xC3\xBC" "cher.example", unicode,
            "\\\\b\xC3\xBC" "cher.example\\share\\a.docx"),
      share("file://B\xC3\x9C" "CHER/share/a", "b\xC3\x9C" "cher", "b\xC3\x9C" "cher", unicode,
            "\\\\B\xC3\x9C" "CHER\\share\\a"),
      share("file://evil%E3%80%82com/share/a.docx", "evil\xE3\x80\x82" "com", "evil\xE3\x80\x82" "com", unicode,
            "\\\\evil\xE3\x80\x82" "com\\share\\a.docx"),
      share("file://10%E3%80%821%E3%80%822%E3%80%823/share/a", "10\xE3\x80\x82" "1\xE3\x80\x82" "2\xE3\x80\x82" "3",
            "10\xE3\x80\x82" "1\xE3\x80\x82" "2\xE3\x80\x82" "3", unicode,
            "\\\\10\xE3\x80\x82" "1\xE3\x80\x82" "2\xE3\x80\x82" "3\\share\\a"),
      // Escapes in the path decoded as UTF-8; letter case as written.
      share("file://fs01/share/Q3%20Plan/J%C3%BCrgen's/", "fs01", "fs01", name,
            "\\\\fs01\\share\\Q3 Plan\\J\xC3\xBCrgen's\\"),
      share("file://fs01/share/..a/b.c/.x", "fs01", "fs01", name, "\\\\fs01\\share\\..a\\b.c\\.x"),
      share("file://fs01/share/$(x) `y` ;&.TXT", "fs01", "fs01", name, "\\\\fs01\\share\\$(x) `y` ;&.TXT"),

      // A second server after localhost, which PathCreateFromUrlW reads as
      // \\attacker.example\share\Q3.docx.
      refused("file://localhost/\\\\attacker.example\\share\\Q3.docx", R::notAPlainFileUrl, "it holds a backslash"),
      refused("file://localhost///attacker.example/share/Q3.docx", R::notAPlainFileUrl,
              "\"localhost/\" is not followed by a drive"),
      refused("file://localhost//attacker.example/share/Q3.docx", R::notAPlainFileUrl),
      refused("file://localhost/%5C%5Cattacker.example%5Cshare%5CQ3.docx", R::notAPlainFileUrl),
      refused("file://localhost/share/Q3.docx", R::notAPlainFileUrl),
      refused("file://LocalHost/C:/Q3.docx", R::notAPlainFileUrl, "\"localhost\" is written only in lower case"),
      // More slashes, backslashes, no share, no drive.
      refused("file:////attacker.example/share/Q3.docx", R::notAPlainFileUrl, "no server and no drive"),
      refused("file://///attacker.example/share/Q3.docx", R::notAPlainFileUrl),
      refused("file:///share/Q3.docx", R::notAPlainFileUrl),
      refused("file://fs01//share/Q3.docx", R::notAPlainFileUrl, "no share follows the server"),
      refused("file://fs01", R::notAPlainFileUrl, "nothing follows the server"),
      refused("file://\\\\attacker.example\\share\\Q3.docx", R::notAPlainFileUrl),
      refused("file://fs01/share\\..\\..\\attacker.example\\x.docx", R::notAPlainFileUrl),
      refused("file:///C:\\Docs\\a.docx", R::notAPlainFileUrl),
      refused("file:///C:a.docx", R::notAPlainFileUrl),
      refused("file:///C|/a.docx", R::notAPlainFileUrl),
      refused("http://fs01/share/a.docx", R::notAFileUrl),
      refused("file://LOCALHOST//evil/share/a.docx", R::notAPlainFileUrl),
      refused("file://localhost//C:/a.docx", R::notAPlainFileUrl),
      refused("file:///\\\\files.corp.example\\share\\a.docx", R::notAPlainFileUrl),
      refused("file://\\files.corp.example\\share/a.docx", R::notAPlainFileUrl),
      refused("file://files.corp.example\\share\\a.docx", R::notAPlainFileUrl),
      refused("file:///Docs/a.docx", R::notAPlainFileUrl),
      refused("file:////C:/a.docx", R::notAPlainFileUrl),
      refused("file:///1:/a.docx", R::notAPlainFileUrl),
      refused("file://files.corp.example.docx", R::notAPlainFileUrl),
      refused("file://C:/a.docx", R::fileServerForm),
      // Servers that are not one name: a user before "@", device paths,
      // other number forms, IPv6, escaped ASCII, empty labels.
      refused("file://fs01@attacker.example/share/x.docx", R::fileServerForm,
              "\"@attacker.example\" is not @SSL, @PORT or @SSL@PORT"),
      refused("file://fs01@SSL@attacker.example/share/x.docx", R::fileServerForm),
      refused("file://fs01@ssl@/share/x.docx", R::fileServerForm),
      refused("file://fs01@0/share/x.docx", R::fileServerForm),
      refused("file://fs01@65536/share/x.docx", R::fileServerForm),
      refused("file://fs01@08080/share/x.docx", R::fileServerForm),
      refused("file://@SSL/share/x.docx", R::fileServerForm, "it has no name"),
      refused("file://./UNC/attacker.example/share/x.docx", R::fileServerForm, "\".\" has an empty label"),
      refused("file://../share/x.docx", R::fileServerForm),
      refused("file://fs01./share/x.docx", R::fileServerForm),
      refused("file://.fs01/share/x.docx", R::fileServerForm),
      refused("file://fs01..corp/share/x.docx", R::fileServerForm),
      refused("file://127.1/share/x.docx", R::fileServerForm,
              "\"127.1\" is a number but not an IPv4 address of four decimal numbers"),
      refused("file://0x7f.1/share/x.docx", R::fileServerForm),
      refused("file://2130706433/share/x.docx", R::fileServerForm),
      refused("file://0x7F000001/share/x.docx", R::fileServerForm),
      refused("file://3232235777/share/x.docx", R::fileServerForm),
      refused("file://0XC0A80001/share/x.docx", R::fileServerForm),
      refused("file://0177/share/x.docx", R::fileServerForm),
      refused("file://010.0.0.1/share/x.docx", R::fileServerForm),
      refused("file://1.2.3.256/share/x.docx", R::fileServerForm),
      refused("file://1.2.3.4.5/share/x.docx", R::fileServerForm),
      refused("file://[::1]/share/x.docx", R::fileServerForm, "\"[\" is not a character of a host name"),
      refused("file://fe80::1/share/x.docx", R::fileServerForm),
      refused("file://%66s01/share/x.docx", R::fileServerForm, "it holds an escaped ASCII character"),
      refused("file://fs01%2Eattacker.example/share/x.docx", R::fileServerForm),
      refused("file://fs01%2F..%2Fattacker/share/x.docx", R::fileServerForm),
      refused("file://fs%/share/x.docx", R::fileServerForm),
      refused("file://fs%FF/share/x.docx", R::fileServerForm, "it is not UTF-8 text"),
      refused("file://fs%C2%85/share/x.docx", R::fileServerForm, "it holds a control character"),
      refused("file://fs 01/share/x.docx", R::fileServerForm),
      // Full stops outside ASCII end a label as "." does.
      refused("file://%EF%BC%8E%EF%BC%8E/share/x.docx", R::fileServerForm),
      refused("file://fs01%E3%80%82/share/x.docx", R::fileServerForm),
      refused("file://127%EF%BD%A11/share/x.docx", R::fileServerForm),
      // The path: nothing that climbs, nothing Windows trims, nothing a
      // reader that decodes twice or splits after decoding reads otherwise.
      refused("file://fs01/share/../x.docx", R::pathDotSegment, "\"..\""),
      refused("file://fs01/share/%2E%2E/x.docx", R::pathDotSegment),
      refused("file://fs01/./x.docx", R::pathDotSegment, "\".\""),
      refused("file:///C:/..//evil/share/a.docx", R::pathDotSegment),
      refused("file://fs01/share/%E2%80%A4%E2%80%A4/x.docx", R::pathDotLikeSegment),
      refused("file://fs01/share/. ./x.docx", R::pathDotLikeSegment),
      refused("file://fs01/share/a./x.docx", R::pathTrailingDotOrSpace),
      refused("file://fs01/share/a%20/x.docx", R::pathTrailingDotOrSpace),
      refused("file://fs01/share/a%2Fb.docx", R::pathEncodedCharacter, "\"/\""),
      refused("file://fs01/share/a%5Cb.docx", R::pathEncodedCharacter, "\"\\\""),
      refused("file://fs01/share/100%25.docx", R::pathEncodedCharacter, "\"%\""),
      refused("file://fs01/share/a%2.docx", R::pathBadEscape),
      refused("file://fs01/share/a%zz.docx", R::pathBadEscape),
      refused("file://fs01/share/a%0D%0Acalc.exe%0D%0A.docx", R::pathControlCharacter),
      refused("file://fs01/share/a%C2%85.docx", R::pathControlCharacter),
      refused("file://fs01/share/a%FF.docx", R::pathNotUtf8),
      refused("file://fs01/share/a//b.docx", R::windowsPathSegment, "is empty"),
      refused("file://fs01/share/a.docx:stream", R::windowsPathCharacter, "\":\""),
      refused("file://fs01/share/a%3Cb%3E.docx", R::windowsPathCharacter, "\"<\""),
      refused("file://fs01/share/a%2A.docx", R::windowsPathCharacter, "\"*\""),
  };
  return cases;
}

TEST(ReadFileUrl, ReadsThePlainFormsAsWindowsDoesAndRefusesEveryOtherSpelling) {
  for (const SpellingCase& c : spellingCases()) {
    SCOPED_TRACE(c.fileUrl);
    const Result<FileLocation> location = readFileUrl(c.fileUrl);
    if (c.read) {
      ASSERT_TRUE(location.has_value()) << location.error().text();
      EXPECT_EQ(location->form, c.read->form);
      EXPECT_EQ(location->server, c.read->server);
      EXPECT_EQ(location->hostName, c.read->hostName);
      if (c.read->form == Form::share) {
        EXPECT_EQ(location->serverKind, c.read->kind);
      }
      EXPECT_EQ(location->windowsPath, c.read->windowsPath);
      continue;
    }
    ASSERT_FALSE(location.has_value()) << location->windowsPath;
    EXPECT_EQ(linkRefusalOf(location.error()), c.code) << location.error().text();
    const std::string_view codeText = linkRefusals[static_cast<std::size_t>(*c.code)].text;
    EXPECT_TRUE(location.error().text().starts_with(codeText)) << location.error().text();
    if (!c.detail.empty()) {
      EXPECT_EQ(location.error().text(), std::string(codeText) + c.detail);
    }
  }
}

// Spellings whose path some reader resolves elsewhere than its plain
// reading: climbs, escapes of separators and of "%" (decoded once more they
// are another path), controls, text that is not UTF-8, names that only look
// like dots or lose their last dot or space to Windows. Refused whether or
// not a file-server policy is in force.
TEST(ReadFileUrl, RefusesEveryPathThatResolvesElsewhere) {
  struct Reason {
    LinkRefusal code;
    std::string text;
  };
  const Reason dotSegment{LinkRefusal::pathDotSegment, "file path is not allowed: a segment is \"..\""};
  const Reason oneDot{LinkRefusal::pathDotSegment, "file path is not allowed: a segment is \".\""};
  const Reason control{LinkRefusal::pathControlCharacter,
                       "file path is not allowed: it holds a control character"};
  const Reason notUtf8{LinkRefusal::pathNotUtf8, "file path is not allowed: it is not UTF-8"};
  const Reason noEscape{LinkRefusal::pathBadEscape, "file path is not allowed: a \"%\" starts no escape"};
  const auto encoded = [](std::string what) {
    return Reason{LinkRefusal::pathEncodedCharacter,
                  "file path is not allowed: it holds an encoded \"" + what + "\""};
  };
  const Reason dotLike{LinkRefusal::pathDotLikeSegment,
                       "file path is not allowed: a segment is made only of dots, spaces or characters like "
                       "dots"};
  const Reason trailing{LinkRefusal::pathTrailingDotOrSpace,
                        "file path is not allowed: a segment ends in a dot or a space"};
  const auto notPlain = [](std::string why) {
    return Reason{LinkRefusal::notAPlainFileUrl,
                  "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: " + why};
  };
  const auto serverForm = [](std::string why) {
    return Reason{LinkRefusal::fileServerForm, "file server name is not allowed: " + why};
  };
  struct Case {
    std::string fileUrl;
    Reason reason;
  };
  const std::vector<Case> cases = {
      // Classed local by their drive, but resolved they name \\evil\share.
      {"file:///C:/..//evil/share/a.docx", dotSegment},
      {"file:///C:\\..\\\\evil\\share\\a.docx", notPlain("it holds a backslash")},
      {"file://localhost/C:/../..//evil/share/a.docx", dotSegment},
      // The listed server, resolved away: file:////evil/share/a.docx.
      {"file:////files.corp.example/../evil/share/a.docx", notPlain("no server and no drive")},
      {"file://files.corp.example\\..\\evil\\share\\a.docx", notPlain("it holds a backslash")},
      {"file://files.corp.example/share/../../evil/a.docx", dotSegment},
      {"file://files.corp.example/share/./a.docx", oneDot},
      {"file://files.corp.example/share/.", oneDot},
      // Dot segments spelled with escapes, of either case.
      {"file://files.corp.example/%2e%2e/evil/share/a.docx", dotSegment},
      {"file://files.corp.example/%2E./evil/share/a.docx", dotSegment},
      {"file://files.corp.example/.%2E\\evil\\share\\a.docx", notPlain("it holds a backslash")},
      {"file://files.corp.example/share/%2e/a.docx", oneDot},
      // Encoded separators and percent signs: decoded once more, they are another path.
      {"file://files.corp.example/share%2F..%2F..%2Fevil/a.docx", encoded("/")},
      {"file://files.corp.example/share%2f..%2fevil/a.docx", encoded("/")},
      {"file://files.corp.example%5C..%5Cevil/share/a.docx", serverForm("it holds an escaped ASCII character")},
      {"file://files.corp.example/share/%252e%252e/a.docx", encoded("%")},
      {"file://files.corp.example/100%25.docx", encoded("%")},
      {"file://files.corp.example/share/100%.docx", noEscape},
      {"file://files.corp.example/share/a%2.docx", noEscape},
      {"file://files.corp.example/share/a%zz.docx", noEscape},
      // NUL and other controls, escaped (validation refuses them raw).
      {"file://files.corp.example/share/a%00.docx", control},
      {"file://files.corp.example%00/share/a.docx", serverForm("it holds an escaped ASCII character")},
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
      {"file://files.corp.example./share/a.docx", serverForm("\"files.corp.example.\" has an empty label")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileUrl);
    const Result<FileLocation> location = readFileUrl(c.fileUrl);
    ASSERT_FALSE(location.has_value()) << location->windowsPath;
    EXPECT_EQ(location.error().text(), c.reason.text);
    EXPECT_EQ(linkRefusalOf(location.error()), c.reason.code);
  }
}

TEST(ReadFileUrl, KeepsTheShareAndTheDecodedSegmentsApart) {
  const Result<FileLocation> folder = readFileUrl("file://fs01/Team%20Share/Q3%20Plan/");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->root, "Team Share");
  EXPECT_EQ(folder->segments, (std::vector<std::string>{"Q3 Plan", ""}));

  const Result<FileLocation> file = readFileUrl("file:///C:/Docs/a%20b.docx");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->root, "C");
  EXPECT_EQ(file->segments, (std::vector<std::string>{"Docs", "a b.docx"}));
}

}  // namespace

// The table, for the Windows build's check against the system's own
// conversion (file_location_windows_test.cc).
std::vector<std::string> acceptedFileUrlSpellings() {
  std::vector<std::string> accepted;
  for (const SpellingCase& c : spellingCases()) {
    if (c.read) accepted.push_back(c.fileUrl);
  }
  return accepted;
}

}  // namespace docbridge
