#include "refused_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbridge::doctor {
namespace {

// Lines as the host writes them, a link refused for each kind of reason
// among the rest, and lines as earlier hosts wrote them ([45], [50]).
const std::string hostLog =
    "[41]2026/12/14 09:00:01 Received test message\n"
    "[41]2026/12/14 09:00:02 Received open-ms-link message\n"
    "[41]2026/12/14 09:00:02 Failed to validate url: URL must not contain GET parameters\n"
    "[42]2026/12/14 09:01:00 Received open-ms-link message\n"
    "[42]2026/12/14 09:01:00 Failed to validate url: received invalid protocol: https\n"
    "[42]2026/12/14 09:01:01 Failed to validate url: received invalid protocol arguments: ms-word:ofe|U|file:/[...]\n"
    "[43]2026/12/14 09:02:00 Failed to validate url: file host is not allowed by policy: attacker.example\n"
    "[44]2026/12/14 09:03:00 Cannot read the file host policy, only local files are allowed: value 2 is not a REG_SZ string\n"
    "[44]2026/12/14 09:03:00 Failed to validate url: file host is not allowed by policy: files.corp.example\n"
    "[45]2026/12/14 09:04:00 Failed to validate url: file path is not allowed by policy: a segment is \"..\"\n"
    "[46]2026/12/14 09:05:00 Failed to validate url: url must not be empty\n"
    "[46]2026/12/14 09:05:01 Received open-folder message\n"
    "[46]2026/12/14 09:05:01 Failed to validate url: URL of a folder must end with \"/\"\n"
    "[46]2026/12/14 09:05:02 Received show-in-folder message\n"
    "[46]2026/12/14 09:05:02 Failed to validate url: URL of a file to show must not end with \"/\" or \"\\\"\n"
    "[46]2026/12/14 09:05:03 Failed to validate url: Windows path is not allowed: a segment is \"..\"\n"
    "[47]2026/12/14 09:06:00 Failed to validate url: a reason of a later version\n"
    "[48]2026/12/14 09:07:00 Successfully handled link\n"
    "[49]2026/12/14 09:08:00 Failed to validate url: URL must end with a valid office file extension\n"
    "[50]2026/12/14 09:09:00 Failed to validate url: file URL is not allowed by policy: only file://server/..., "
    "file:///X:/... and file://localhost/X:/... are\n"
    "[50]2026/12/14 09:09:01 Failed to validate url: file URL names no Windows path: only file://server/share/..., "
    "file:///X:/... and file://localhost/X:/... do\n"
    "[51]2026/12/14 09:10:00 Failed to validate url: file URL is not one of file://server/share/..., file:///X:/... "
    "and file://localhost/X:/...: \"localhost/\" is not followed by a drive\n"
    "[51]2026/12/14 09:10:01 Failed to validate url: file server name is not allowed: \"@attacker.example\" is not "
    "@SSL, @PORT or @SSL@PORT\n"
    "[51]2026/12/14 09:10:02 Failed to validate url: file path is not allowed: a segment ends in a dot or a space";

TEST(RefusedLinksIn, EachRefusalWithItsCodeOldestFirst) {
  const std::vector<std::pair<std::string, std::optional<LinkRefusal>>> expected = {
      {"[41]2026/12/14 09:00:02", LinkRefusal::queryNotAllowed},
      {"[42]2026/12/14 09:01:00", LinkRefusal::schemeNotAllowed},
      // The longer text of the two that begin alike.
      {"[42]2026/12/14 09:01:01", LinkRefusal::noArgumentMarker},
      {"[43]2026/12/14 09:02:00", LinkRefusal::fileServerNotAllowed},
      {"[44]2026/12/14 09:03:00", LinkRefusal::fileServerPolicyUnreadable},
      {"[45]2026/12/14 09:04:00", LinkRefusal::pathDotSegment},
      {"[46]2026/12/14 09:05:00", LinkRefusal::emptyLink},
      {"[46]2026/12/14 09:05:01", LinkRefusal::notAFolder},
      {"[46]2026/12/14 09:05:02", LinkRefusal::notAFile},
      {"[46]2026/12/14 09:05:03", LinkRefusal::windowsPathSegment},
      {"[47]2026/12/14 09:06:00", std::nullopt},
      {"[49]2026/12/14 09:08:00", LinkRefusal::notAnOfficeExtension},
      {"[50]2026/12/14 09:09:00", LinkRefusal::notAPlainFileUrl},
      {"[50]2026/12/14 09:09:01", LinkRefusal::notAPlainFileUrl},
      {"[51]2026/12/14 09:10:00", LinkRefusal::notAPlainFileUrl},
      {"[51]2026/12/14 09:10:01", LinkRefusal::fileServerForm},
      // The last line, without its line break.
      {"[51]2026/12/14 09:10:02", LinkRefusal::pathTrailingDotOrSpace},
  };
  const std::vector<RefusedLink> links = refusedLinksIn(hostLog, 100);
  ASSERT_EQ(links.size(), expected.size());
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(links[i].reason);
    EXPECT_EQ(links[i].when, expected[i].first);
    EXPECT_EQ(links[i].code, expected[i].second);
  }
  EXPECT_EQ(links.front().reason, "URL must not contain GET parameters");
}

TEST(RefusedLinksIn, KeepsOnlyTheLatest) {
  const std::vector<RefusedLink> links = refusedLinksIn(hostLog, 2);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].when, "[51]2026/12/14 09:10:01");
  EXPECT_EQ(links[1].when, "[51]2026/12/14 09:10:02");
  EXPECT_TRUE(refusedLinksIn("", 5).empty());
  EXPECT_TRUE(refusedLinksIn("[1]2026/12/14 09:00:00 Received test message\n", 5).empty());
}

}  // namespace
}  // namespace docbridge::doctor
