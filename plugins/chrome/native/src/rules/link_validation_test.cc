#include "link_validation.h"

#include "link_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge {
namespace {

struct LinkCase {
  std::string link;
  // Expected on acceptance (the application for an Office link only).
  OfficeApplication officeApplication;
  std::string fileUrl;
  // Expected on refusal; empty when the link must be accepted.
  std::string error;
  LinkRefusal code = LinkRefusal::emptyLink;
  // An Office link (validateMsLink), or a folder's or a file's URL (validateShellLink).
  LinkKind kind = LinkKind::office;
};

LinkCase accepted(std::string link, OfficeApplication officeApplication, std::string fileUrl) {
  return {std::move(link), officeApplication, std::move(fileUrl), ""};
}
LinkCase refused(std::string link, LinkRefusal code, std::string error) {
  return {std::move(link), OfficeApplication::word, "", std::move(error), code};
}
// A folder's or a file's URL, accepted (where it leads: file_location_test.cc).
LinkCase acceptedAs(LinkKind kind, const std::string& url) { return {url, OfficeApplication::word, url, "", {}, kind}; }
LinkCase refusedAs(LinkKind kind, std::string url, LinkRefusal code, std::string error) {
  return {std::move(url), OfficeApplication::word, "", std::move(error), code, kind};
}

const std::string badExtension = "URL must end with a valid office file extension";
const std::string quoteOrControl = "URL must not contain quotation marks or control characters";
const std::string notAFolder = "URL of a folder must end with \"/\"";
const std::string notAFile = "URL of a file to show must not end with \"/\" or \"\\\"";
constexpr LinkKind folder = LinkKind::folder;
constexpr LinkKind show = LinkKind::showInFolder;

TEST(ValidateMsLink, AcceptsOfficeLinksAndRefusesEverythingElseWithItsReason) {
  const std::vector<LinkCase> cases = {
      accepted("ms-word:ofe|u|file:///C:/Docs/report.docx", OfficeApplication::word, "file:///C:/Docs/report.docx"),
      accepted("ms-excel:ofv%7Cu%7Cfile://server/share/book.xlsm", OfficeApplication::excel, "file://server/share/book.xlsm"),
      accepted("ms-word:ofe%7cu%7cfile:///C:/a.doc", OfficeApplication::word, "file:///C:/a.doc"),
      accepted("ms-word:ofe%7CU%7Cfile:///C:/a.dotm", OfficeApplication::word, "file:///C:/a.dotm"),
      // The extension decides the application, not the scheme; every command goes with every extension.
      accepted("ms-word:ofe|u|file:///C:/Docs/sheet.xlsx", OfficeApplication::excel, "file:///C:/Docs/sheet.xlsx"),
      accepted("ms-powerpoint:nft|u|file:///C:/T/deck.potx", OfficeApplication::powerpoint, "file:///C:/T/deck.potx"),
      accepted("ms-excel:ofv|u|file:///C:/T/slide.sldm", OfficeApplication::powerpoint, "file:///C:/T/slide.sldm"),
      // The file URL is passed on as it stands: no decoding, no case change, colons after the first are data.
      accepted("ms-word:ofe|u|file:///C:/My%20Docs/Caf%C3%A9.Draft.docb", OfficeApplication::word,
               "file:///C:/My%20Docs/Caf%C3%A9.Draft.docb"),
      accepted("ms-word:ofe|u|file:///C:/R\xC3\xA9sum\xC3\xA9/A.B.dotx", OfficeApplication::word,
               "file:///C:/R\xC3\xA9sum\xC3\xA9/A.B.dotx"),
      accepted("ms-excel:ofe|u|file:///C:/dir.v2/a..xlsb", OfficeApplication::excel, "file:///C:/dir.v2/a..xlsb"),
      // Spaces, single quotes, $, backquotes and bytes above 0x7F stay data.
      accepted("ms-word:ofe|u|file:///C:/It's $(x) `y` back\xC2\xA0\xE2\x80\x9C.docx", OfficeApplication::word,
               "file:///C:/It's $(x) `y` back\xC2\xA0\xE2\x80\x9C.docx"),
      // The extension in any ASCII letter case; the file URL keeps its own.
      accepted("ms-word:ofe|u|file:///C:/a.DOCX", OfficeApplication::word, "file:///C:/a.DOCX"),
      accepted("ms-word:ofe|u|file://fs01/share/REPORT.DOCX", OfficeApplication::word, "file://fs01/share/REPORT.DOCX"),
      accepted("ms-word:ofe|u|file://fs01/share/Plan.Docx", OfficeApplication::word, "file://fs01/share/Plan.Docx"),
      accepted("ms-word:ofe|u|file:///C:/Q3.XlSb", OfficeApplication::excel, "file:///C:/Q3.XlSb"),
      accepted("ms-excel:ofv%7Cu%7Cfile:///C:/T/Deck.PPTX", OfficeApplication::powerpoint, "file:///C:/T/Deck.PPTX"),

      refused("", LinkRefusal::emptyLink, "url must not be empty"),
      refused("file:///C:/a.docx", LinkRefusal::schemeNotAllowed, "received invalid protocol: file"),
      refused("MS-WORD:ofe|u|file:///C:/a.docx", LinkRefusal::schemeNotAllowed, "received invalid protocol: MS-WORD"),
      refused(":ofe|u|file:///C:/a.docx", LinkRefusal::schemeNotAllowed, "received invalid protocol: "),
      // The protocol is shown in full, not shortened like the link.
      refused("ms-word-but-longer-than-twenty-bytes:ofe|u|file:///C:/a.docx", LinkRefusal::schemeNotAllowed,
              "received invalid protocol: ms-word-but-longer-than-twenty-bytes"),
      refused("ms-word:", LinkRefusal::noCommand, "no url after the protocol"),
      refused("ms-word:ofe", LinkRefusal::noCommand, "no url after the protocol"),
      refused("ms-word:OFE|u|file:///C:/a.docx", LinkRefusal::commandNotAllowed, "missing protocol arguments in URL: ms-word:OFE|u|file:/[...]"),
      refused("ms-word:abcd", LinkRefusal::commandNotAllowed, "missing protocol arguments in URL: ms-word:abcd"),
      refused("ms-word:ofe|U|file:///C:/a.docx", LinkRefusal::noArgumentMarker,
              "received invalid protocol arguments: ms-word:ofe|U|file:/[...]"),
      refused("ms-word:ofe|", LinkRefusal::noArgumentMarker, "received invalid protocol arguments: ms-word:ofe|"),
      refused("ms-word:ofe%7cu%7", LinkRefusal::noArgumentMarker, "received invalid protocol arguments: ms-word:ofe%7cu%7"),
      refused("ms-word:ofe|u|", LinkRefusal::noFileUrl, "no url after protocol arguments"),
      refused("ms-word:ofe%7Cu%7C", LinkRefusal::noFileUrl, "no url after protocol arguments"),
      refused("ms-word:ofe|u|file:///C:/a.docx?x=1", LinkRefusal::queryNotAllowed, "URL must not contain GET parameters"),
      refused("ms-word:ofe|u|file:///C:/a.docx#page", LinkRefusal::fragmentNotAllowed, "URL must not contain a fragment identifier"),
      refused("ms-word:ofe|u|file:///C:/a#b.docx?x", LinkRefusal::queryNotAllowed, "URL must not contain GET parameters"),
      refused("ms-word:ofe|u|File:///C:/a.docx", LinkRefusal::notAFileUrl, "URL to file to open must start with \"file://\""),
      // The bar marker is tried first, so a percent marker after it belongs to the file URL.
      refused("ms-word:ofe|u|%7cu%7cfile:///C:/a.docx", LinkRefusal::notAFileUrl, "URL to file to open must start with \"file://\""),
      // Only ASCII letters fold: a long s (U+017F), which Unicode folds to "s", is none.
      refused("ms-word:ofe|u|file:///C:/a.XL\xC5\xBFX", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|file:///C:/a.DOCXX", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|file:///C:/dir.v2/readme", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|file:///C:/a.docx.", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|file:///C:/readme", LinkRefusal::notAnOfficeExtension, badExtension),
      // The file URL is read as Windows reads it (file_location_test.cc has
      // every spelling): what is not a plain form, or names no one server,
      // is refused after the checks above.
      refused("ms-word:ofe|u|file://localhost/\\\\attacker.example\\share\\Q3.docx", LinkRefusal::notAPlainFileUrl,
              "file URL is not one of file://server/share/..., file:///X:/... and file://localhost/X:/...: it holds a backslash"),
      refused("ms-word:ofe|u|file://fs01@attacker.example/share/x.docx", LinkRefusal::fileServerForm,
              "file server name is not allowed: \"@attacker.example\" is not @SSL, @PORT or @SSL@PORT"),
      refused("ms-word:ofe|u|file:///C:/Docs/A:B.dotx", LinkRefusal::windowsPathCharacter,
              "Windows path is not allowed: it holds \":\""),
      refused("ms-word:ofe|u|file:///C:/100% done.docx", LinkRefusal::pathBadEscape,
              "file path is not allowed: a \"%\" starts no escape"),
      refused("ms-word:ofe|u|file:///C:/a.docx ", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|file:///C:/a.docx\n", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|file:///C:/a.exe", LinkRefusal::notAnOfficeExtension, badExtension),
      // No quotation mark or control character in a file URL, checked after everything else.
      refused("ms-word:ofe|u|file:///C:/a\" /l\\\\server\\share\\x.wll \".docx", LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      refused("ms-word:ofe|u|file:///C:/a\tb.docx", LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      refused("ms-word:ofe|u|file:///C:/a\nb.docx", LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      refused(std::string("ms-word:ofe|u|file:///C:/a\0b.docx", 33), LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      refused("ms-word:ofe|u|file:///C:/a\x01\x1F\x7F.xlsx", LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      refused("ms-word:ofe|u|file:///C:/a\".docx?x", LinkRefusal::queryNotAllowed, "URL must not contain GET parameters"),
      refused("ms-word:ofe|u|file:///C:/a\tb.exe", LinkRefusal::notAnOfficeExtension, badExtension),
      refused("ms-word:ofe|u|File:///C:/a\".docx", LinkRefusal::notAFileUrl, "URL to file to open must start with \"file://\""),
      // The shortened link: 20 bytes are shown whole, 21 are cut to 20 bytes, even inside a UTF-8 sequence.
      refused("abcdefghijklmnopqrst", LinkRefusal::noScheme, "missing protocol in URL for open-ms-link command: abcdefghijklmnopqrst"),
      refused("abcdefghijklmnopqrstu", LinkRefusal::noScheme,
              "missing protocol in URL for open-ms-link command: abcdefghijklmnopqrst[...]"),
      refused("abcdefghijklmnopqrs\xC3\xA9", LinkRefusal::noScheme,
              "missing protocol in URL for open-ms-link command: abcdefghijklmnopqrs\xC3[...]"),

      // A folder's URL ends in "/", a file's to show does not; anything else
      // is held to an Office link's file URL checks, in the same order, and no
      // extension is asked for.
      acceptedAs(folder, "file://fs01/share/Projects/"),
      acceptedAs(folder, "file:///C:/"),
      acceptedAs(folder, "file://fs01/share/Q3%20plan/J\xC3\xBCrgen's $(x)/"),
      acceptedAs(show, "file://fs01/share/Projects/plan.docx"),
      acceptedAs(show, "file://fs01/share/tool.exe"),
      acceptedAs(show, "file:///C:/Docs/readme"),
      refusedAs(folder, "", LinkRefusal::emptyLink, "url must not be empty"),
      refusedAs(show, "", LinkRefusal::emptyLink, "url must not be empty"),
      refusedAs(folder, "file://fs01/share/Projects", LinkRefusal::notAFolder, notAFolder),
      refusedAs(folder, "file://fs01/share/Projects\\", LinkRefusal::notAFolder, notAFolder),
      refusedAs(show, "file://fs01/share/Projects/", LinkRefusal::notAFile, notAFile),
      refusedAs(show, "file://fs01/share/Projects\\", LinkRefusal::notAFile, notAFile),
      refusedAs(folder, "file://fs01/share/?x=1/", LinkRefusal::queryNotAllowed, "URL must not contain GET parameters"),
      refusedAs(show, "file://fs01/share/a#b", LinkRefusal::fragmentNotAllowed, "URL must not contain a fragment identifier"),
      refusedAs(folder, "https://fs01/share/", LinkRefusal::notAFileUrl, "URL to file to open must start with \"file://\""),
      refusedAs(show, "ms-word:ofe|u|file:///C:/a.docx", LinkRefusal::notAFileUrl,
                "URL to file to open must start with \"file://\""),
      refusedAs(folder, "FILE://fs01/share/", LinkRefusal::notAFileUrl, "URL to file to open must start with \"file://\""),
      refusedAs(folder, "file://fs01/a\"b/", LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      refusedAs(show, "file://fs01/share/a\nb", LinkRefusal::quoteOrControlCharacter, quoteOrControl),
      // The kind's check comes before the characters', as the extension's does.
      refusedAs(show, "file://fs01/a\tb/", LinkRefusal::notAFile, notAFile),
  };

  for (const LinkCase& c : cases) {
    SCOPED_TRACE("link: " + c.link);
    if (c.kind != LinkKind::office) {
      const Result<FileLocation> url = validateShellLink(c.kind, c.link);
      if (c.error.empty()) {
        ASSERT_TRUE(url.has_value()) << url.error().text();
      } else {
        ASSERT_FALSE(url.has_value()) << "accepted";
        EXPECT_EQ(url.error().text(), c.error);
        EXPECT_EQ(linkRefusalOf(url.error()), c.code) << linkRefusalWord(c.code);
      }
      continue;
    }
    const Result<ValidatedLink> result = validateMsLink(c.link);
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error().text();
      EXPECT_EQ(result->officeApplication, c.officeApplication);
      EXPECT_EQ(result->fileUrl, c.fileUrl);
    } else {
      ASSERT_FALSE(result.has_value()) << "accepted as " << executableName(result->officeApplication) << " "
                                        << result->fileUrl;
      EXPECT_EQ(result.error().text(), c.error);
      EXPECT_EQ(linkRefusalOf(result.error()), c.code) << linkRefusalWord(c.code);
    }
  }
}

}  // namespace
}  // namespace docbridge
