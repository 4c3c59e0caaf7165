#include "package_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_manifest.h"
#include "paths.h"
#include "support/scratch_dir.h"
#include "utf8_path.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

const std::string extensionId = "abcdefghijklmnopabcdefghijklmnop";

// The reason names the list, the place and the rule; the id itself, which
// the command line chose, never reaches the text (and so no log).
TEST(CheckIdListsTest, AReasonNamesTheListAndPlaceNeverTheId) {
  struct Case {
    IdLists lists;
    std::string reason;  // empty: valid
  };
  const std::string injected = extensionId + "\" --log \"C:\\any\\file.txt\" \"";
  const std::vector<Case> cases = {
      {{"", ""}, ""},
      {{extensionId + " ; " + extensionId, "a@b.c;{12345678-1234-1234-1234-123456789abc}"}, ""},
      {{extensionId + ";not-an-id", ""},
       "id 2 of EXTENSION_IDS is not valid: an extension id is 32 letters from a to p"},
      {{injected, ""}, "id 1 of EXTENSION_IDS is not valid: an extension id is 32 letters from a to p"},
      {{extensionId, "a@b.c;\nforged line@x"},
       "id 2 of FIREFOX_IDS is not valid: an add-on id looks like name@domain or {GUID}"},
  };
  for (const auto& c : cases) {
    auto checked = checkIdLists(c.lists, "EXTENSION_IDS", "FIREFOX_IDS");
    EXPECT_EQ(checked ? "" : checked.error().text(), c.reason) << c.lists.extensionIds << " | " << c.lists.firefoxIds;
  }
}

class KeptManifestsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_support::makeScratchDir(); }
  void TearDown() override { fs::remove_all(dir_); }
  std::size_t filesInDir() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }
  fs::path dir_;
};

TEST_F(KeptManifestsTest, WritesTheManifestOfEachKeptListAndNothingForNone) {
  const std::string folder = utf8FromPath(dir_);
  auto none = writeManifestsFromKeptIds(folder, {"", " ; "});
  ASSERT_TRUE(none.has_value()) << none.error().text();
  EXPECT_EQ(filesInDir(), 0U);

  auto done = writeManifestsFromKeptIds(folder, {extensionId, ""});
  ASSERT_TRUE(done.has_value()) << done.error().text();
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.json"),
            hostManifest(ManifestKind::chromium, hostName, "zelvora-docbridge" + std::string(platform::executableSuffix),
                         {extensionId}));
  EXPECT_EQ(filesInDir(), 1U);

  auto refused = writeManifestsFromKeptIds(folder, {extensionId, "not an id"});
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().text().find("id 1 of HKLM\\Software\\Zelvora\\DocBridge\\FirefoxIds is not valid"),
            std::string::npos)
      << refused.error().text();
  EXPECT_EQ(filesInDir(), 1U);
}

}  // namespace
}  // namespace docbridge
