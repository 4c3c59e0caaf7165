#include "installer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform.h"
#include "support/scratch_dir.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

const std::string extensionId = "abcdefghijklmnopabcdefghijklmnop";

TEST(InstallRequestTest, CheckedAndCompleted) {
  struct Case {
    const char* name;
    InstallRequest request;
    InstallAction action;
    std::string error;  // empty: accepted
    std::vector<Browser> browsers = {};
  };
  const std::string host = utf8FromPath(fs::absolute("host"));
  const std::vector<Case> cases = {
      {"chromium ids give the three Chromium browsers", {.hostPath = host, .extensionIds = {extensionId}}, InstallAction::install, "",
       {Browser::chrome, Browser::chromium, Browser::edge}},
      {"add-on ids give Firefox", {.hostPath = host, .addonIds = {"a@b.c"}}, InstallAction::install, "", {Browser::firefox}},
      {"no ids", {.hostPath = host}, InstallAction::install, "give at least one extension id *"},
      {"bad id", {.hostPath = host, .extensionIds = {"xyz"}}, InstallAction::install, "extension id \"xyz\" must be *"},
      {"bad name", {.name = "Bad..Name", .hostPath = host, .extensionIds = {extensionId}}, InstallAction::install, "host name *"},
      {"firefox without add-on ids",
       {.hostPath = host, .extensionIds = {extensionId}, .browsers = {Browser::firefox}}, InstallAction::install,
       "firefox needs --firefox-id"},
      {"one folder, two families",
       {.hostPath = host, .extensionIds = {extensionId}, .addonIds = {"a@b.c"}, .directory = "x"}, InstallAction::install,
       "--dir holds one manifest*"},
      {"relative host", {.hostPath = "host", .extensionIds = {extensionId}}, InstallAction::install, "the host path must be absolute*"},
      {"uninstall needs no ids", {}, InstallAction::uninstall, "", {Browser::chrome, Browser::chromium, Browser::edge, Browser::firefox}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = completeRequest(c.request, c.action);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(got->browsers, c.browsers);
    } else {
      ASSERT_FALSE(got.has_value());
      if (c.error.ends_with('*')) {
        EXPECT_TRUE(got.error().text().starts_with(c.error.substr(0, c.error.size() - 1))) << got.error().text();
      } else {
        EXPECT_EQ(got.error().text(), c.error);
      }
    }
  }
}

TEST(BrowserTableTest, EveryBrowserHasOneRowAndName) {
  const std::vector<Browser> all = {Browser::chrome,     Browser::chromium,  Browser::edge,  Browser::firefox,
                                    Browser::chromeBeta, Browser::chromeDev, Browser::brave, Browser::vivaldi,
                                    Browser::opera,      Browser::librewolf};
  EXPECT_EQ(knownBrowsers().size(), all.size());
  for (Browser browser : all) {
    EXPECT_EQ(placesOf(browser).browser, browser);
    EXPECT_EQ(browserNamed(browserName(browser)), browser) << browserName(browser);
  }
  // On Windows these read Chrome's key; LibreWolf has none confirmed.
  for (Browser browser : {Browser::chromeBeta, Browser::chromeDev, Browser::brave, Browser::vivaldi, Browser::opera}) {
    EXPECT_EQ(windowsKeyOwner(browser), Browser::chrome) << browserName(browser);
  }
  EXPECT_EQ(windowsKeyOwner(Browser::edge), Browser::edge);
  EXPECT_EQ(browserNamed("safari"), std::nullopt);
}

class InstallerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  InstallRequest request(InstallAction action, bool force = false) {
    InstallRequest r{.hostPath = utf8FromPath(dir_ / "zelvora-docbridge"), .extensionIds = {extensionId},
                     .directory = utf8FromPath(dir_ / "profile" / "NativeMessagingHosts"), .force = force};
    return completeRequest(r, action).value();
  }
  fs::path manifest() const { return dir_ / "profile" / "NativeMessagingHosts" / "com.zelvora.docbridge.json"; }

  fs::path dir_ = test_support::makeScratchDir();
};

TEST_F(InstallerTest, InstallsIntoAFolderAndUninstallsAgain) {
  auto installed = install(request(InstallAction::install));
  ASSERT_TRUE(installed.has_value()) << installed.error().text();
  EXPECT_EQ(test_support::readAll(manifest()),
            hostManifest(ManifestKind::chromium, "com.zelvora.docbridge", utf8FromPath(dir_ / "zelvora-docbridge"),
                         {extensionId}));
  // Nothing but the manifest: the temporary file was renamed into place.
  EXPECT_EQ(std::distance(fs::directory_iterator(manifest().parent_path()), fs::directory_iterator()), 1);

  // Installing again replaces our own manifest.
  ASSERT_TRUE(install(request(InstallAction::install)).has_value());

  auto removed = uninstall(request(InstallAction::uninstall));
  ASSERT_TRUE(removed.has_value()) << removed.error().text();
  EXPECT_EQ(removed->size(), 1U);
  EXPECT_FALSE(fs::exists(manifest()));
  auto again = uninstall(request(InstallAction::uninstall));
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->empty());
}

TEST_F(InstallerTest, AManifestThatIsNotOursIsKept) {
  fs::create_directories(manifest().parent_path());
  std::ofstream(manifest()) << R"({"name":"com.other.host"})";

  auto refused = install(request(InstallAction::install));
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().text().find("use --force"), std::string::npos) << refused.error().text();
  auto kept = uninstall(request(InstallAction::uninstall));
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->empty());
  EXPECT_EQ(test_support::readAll(manifest()), R"({"name":"com.other.host"})");

  ASSERT_TRUE(install(request(InstallAction::install, true)).has_value());
  EXPECT_TRUE(isOurManifest(test_support::readAll(manifest()), "com.zelvora.docbridge"));
}

TEST_F(InstallerTest, AManifestThatCannotBeWrittenSaysWhy) {
  fs::path temporary = manifest();
  temporary += ".tmp-" + std::to_string(platform::currentProcessId());
  fs::create_directories(temporary);  // where the file would be written first

  auto refused = install(request(InstallAction::install));
  ASSERT_FALSE(refused.has_value());
  const std::string prefix = "write " + utf8FromPath(temporary) + ": ";
  const std::string& text = refused.error().text();
  ASSERT_TRUE(text.starts_with(prefix)) << text;
  // The system's reason, whatever its words.
  EXPECT_NE(text.substr(prefix.size()), "failed");
  EXPECT_NE(text.substr(prefix.size()), "the stream failed");
  EXPECT_FALSE(fs::exists(manifest()));
}

TEST(IdListTest, SplitOnSemicolons) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"", {}},
      {"a@b", {"a@b"}},
      {"a@b;{x}", {"a@b", "{x}"}},
      {" a@b ; c@d ;", {"a@b", "c@d"}},
      {";;", {}},
      {"a b;c", {"a b", "c"}},  // kept whole, for the id check to refuse
  };
  for (const auto& [text, ids] : cases) EXPECT_EQ(splitIdList(text), ids) << text;
}

TEST_F(InstallerTest, PackageManifestsRewrittenOneKindAtATime) {
  const std::string folder = utf8FromPath(dir_);
  ASSERT_TRUE(writeManifestsBesideHost(folder, "zelvora-docbridge.exe", {extensionId}, {"a@b.c"}, false).has_value());
  const std::string firefox = test_support::readAll(dir_ / "com.zelvora.docbridge.firefox.json");

  const std::string other = "ponmlkjihgfedcbaponmlkjihgfedcba";
  auto done = writeManifestsBesideHost(folder, "zelvora-docbridge.exe", {other}, {}, false);
  ASSERT_TRUE(done.has_value()) << done.error().text();
  EXPECT_EQ(done->size(), 1U);
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.json"),
            hostManifest(ManifestKind::chromium, hostName, "zelvora-docbridge.exe", {other}));
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.firefox.json"), firefox);

  // One bad id and nothing is written.
  auto refused = writeManifestsBesideHost(folder, "zelvora-docbridge.exe", {extensionId}, {"not an id"}, false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.json"),
            hostManifest(ManifestKind::chromium, hostName, "zelvora-docbridge.exe", {other}));
  EXPECT_FALSE(writeManifestsBesideHost(folder, "bin/zelvora-docbridge.exe", {other}, {}, false).has_value());
}

#ifndef _WIN32
TEST_F(InstallerTest, EveryBrowsersUserFolder) {
  test_support::ScopedProcessState restore{"HOME"};
  test_support::setEnv("HOME", utf8FromPath(dir_));
  InstallRequest r{.hostPath = "/opt/zelvora/zelvora-docbridge", .extensionIds = {extensionId},
                   .addonIds = {"docbridge@zelvora.com"}};
  auto done = install(completeRequest(r, InstallAction::install).value());
  ASSERT_TRUE(done.has_value()) << done.error().text();
  const std::vector<std::pair<const char*, const char*>> expected = {
      {".config/google-chrome/NativeMessagingHosts", "allowed_origins"},
      {".config/chromium/NativeMessagingHosts", "allowed_origins"},
      {".config/microsoft-edge/NativeMessagingHosts", "allowed_origins"},
      {".mozilla/native-messaging-hosts", "allowed_extensions"},
  };
  for (const auto& [folder, member] : expected) {
    auto text = test_support::readAll(dir_ / folder / "com.zelvora.docbridge.json");
    EXPECT_NE(text.find(member), std::string::npos) << folder;
  }
  auto removed = uninstall(completeRequest(InstallRequest{}, InstallAction::uninstall).value());
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->size(), 4U);
  for (const auto& [folder, member] : expected) EXPECT_FALSE(fs::exists(dir_ / folder / "com.zelvora.docbridge.json"));
}

TEST_F(InstallerTest, OtherBrowsersOnlyWhereInstalled) {
  test_support::ScopedProcessState restore{"HOME"};
  test_support::setEnv("HOME", utf8FromPath(dir_));
  fs::create_directories(dir_ / ".librewolf");
  InstallRequest r{.hostPath = "/opt/zelvora/zelvora-docbridge", .extensionIds = {extensionId},
                   .addonIds = {"docbridge@zelvora.com"}};
  auto done = install(completeRequest(r, InstallAction::install).value());
  ASSERT_TRUE(done.has_value()) << done.error().text();
  auto text = test_support::readAll(dir_ / ".librewolf/native-messaging-hosts/com.zelvora.docbridge.json");
  EXPECT_NE(text.find("allowed_extensions"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / ".config/vivaldi"));
  EXPECT_FALSE(fs::exists(dir_ / ".config/BraveSoftware"));

  // Opera's Linux folder is not confirmed: skipped with a line, not a failure.
  InstallRequest opera{.hostPath = "/opt/zelvora/zelvora-docbridge", .extensionIds = {extensionId},
                       .browsers = {Browser::opera}};
  auto skipped = install(completeRequest(opera, InstallAction::install).value());
  ASSERT_TRUE(skipped.has_value()) << skipped.error().text();
  ASSERT_EQ(skipped->size(), 1U);
  EXPECT_NE(skipped->front().find("opera: no confirmed place"), std::string::npos) << skipped->front();
}
#endif

}  // namespace
}  // namespace docbridge
