/*
 * Checks request completion, the browser table and its keys, and the file handling of install,
 * uninstall and package manifests. The fixture gives each test a fresh scratch folder, removed in
 * TearDown, and its requests name a directory so that no real browser folder is touched. The
 * Linux-only tests point HOME and the test system root variable into the scratch folder and then
 * check every default browser's documented folders. The expected places are written out in this
 * file on their own, so a mistake in the installer's table shows up as a difference.
 */
#include "installer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "this_process.h"
#include "refusal.h"
#include "support/scratch_dir.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

// Thirty-two letters between a and p, a form the id check accepts; the "bad id" case shows the
// shorter "xyz" refused.
const std::string extensionId = "abcdefghijklmnopabcdefghijklmnop";

TEST(InstallRequestTest, CheckedAndCompleted) {
  struct Case {
    const char* name;
    InstallRequest request;
    InstallAction action;
    // An error ending in '*' is matched as a prefix of the actual text; any other error must match
    // it exactly.
    std::string error;  // empty: accepted
    std::vector<Browser> browsers = {};
  };
  // Absolute, because completeRequest refuses a relative host path (see the "relative host" case).
  const std::string host = utf8FromPath(fs::absolute("host"));
  // Extension ids alone give the three browsers of the chromium kind, and add-on ids alone give
  // firefox; an uninstall needs no ids and gives all four.
  const std::vector<Case> cases = {
      {"chromium ids give the three Chromium browsers", {.hostPath = host, .extensionIds = {extensionId}}, InstallAction::install, "",
       {Browser::chrome, Browser::chromium, Browser::edge}},
      {"add-on ids give Firefox", {.hostPath = host, .addonIds = {"a@b.c"}}, InstallAction::install, "", {Browser::firefox}},
      {"no ids", {.hostPath = host}, InstallAction::install, "give at least one extension id *"},
      {"bad id", {.hostPath = host, .extensionIds = {"xyz"}}, InstallAction::install, "extension id \"xyz\" must be *"},
      {"bad name", {.name = "Bad..Name", .hostPath = host, .extensionIds = {extensionId}}, InstallAction::install, "host name *"},
      {"firefox without add-on ids",
       {.hostPath = host, .extensionIds = {extensionId}, .browsers = {Browser::firefox}}, InstallAction::install,
       "firefox needs a Firefox add-on id"},
      {"one folder, two families",
       {.hostPath = host, .extensionIds = {extensionId}, .addonIds = {"a@b.c"}, .directory = "x"}, InstallAction::install,
       "one folder holds one manifest*"},
      {"relative host", {.hostPath = "host", .extensionIds = {extensionId}}, InstallAction::install, "the host path must be absolute*"},
      {"uninstall needs no ids", {}, InstallAction::uninstall, "", {Browser::chrome, Browser::chromium, Browser::edge, Browser::firefox}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // completeRequest takes the request by value, so each case's request is copied and stays
    // unchanged.
    auto got = completeRequest(c.request, c.action);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(got->browsers, c.browsers);
    } else {
      ASSERT_FALSE(got.has_value());
      // For "host name *" this compares the text against "host name " with the star dropped.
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
  // The table must have exactly one row for each of the ten enumerators listed here.
  EXPECT_EQ(knownBrowsers().size(), all.size());
  for (Browser browser : all) {
    EXPECT_EQ(placesOf(browser).browser, browser);
    // Each browser's name must map back to that browser through browserNamed.
    EXPECT_EQ(browserNamed(browserName(browser)), browser) << browserName(browser);
  }
  // On Windows these read Chrome's key; LibreWolf has none confirmed.
  for (Browser browser : {Browser::chromeBeta, Browser::chromeDev, Browser::brave, Browser::vivaldi, Browser::opera}) {
    // These five have no key of their own on Windows, so windowsKeyOwner sends them to chrome's.
    EXPECT_EQ(windowsKeyOwner(browser), Browser::chrome) << browserName(browser);
  }
  EXPECT_EQ(windowsKeyOwner(Browser::edge), Browser::edge);
  // A name missing from the table gives nullopt rather than some default browser.
  EXPECT_EQ(browserNamed("safari"), std::nullopt);
}

// The keys each browser documents for a host on Windows, below HKCU or HKLM:
// https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging#native-messaging-host-location
// (Chrome), Chromium's chrome/browser/extensions/api/messaging/launch_context_win.cc
// (Chromium), https://learn.microsoft.com/en-us/microsoft-edge/extensions/developer-guide/native-messaging
// (Edge), https://developer.mozilla.org/docs/Mozilla/Add-ons/WebExtensions/Native_manifests
// (Firefox). Chrome Beta and Dev, Brave, Vivaldi and Opera read Chrome's.
TEST(BrowserTableTest, WindowsKeysAreTheDocumentedOnes) {
  struct Expected {
    Browser browser;
    std::string key;
    ManifestKind kind;
  };
  // Only browsers with a key of their own appear, in table order; the five that read chrome's key
  // and the one with no key confirmed are left out, which leaves four.
  const std::vector<Expected> documented = {
      {Browser::chrome, "Software\\Google\\Chrome\\NativeMessagingHosts\\com.example.host", ManifestKind::chromium},
      {Browser::chromium, "Software\\Chromium\\NativeMessagingHosts\\com.example.host", ManifestKind::chromium},
      {Browser::edge, "Software\\Microsoft\\Edge\\NativeMessagingHosts\\com.example.host", ManifestKind::chromium},
      {Browser::firefox, "Software\\Mozilla\\NativeMessagingHosts\\com.example.host", ManifestKind::firefox},
  };
  const auto keys = windowsHostKeys("com.example.host");
  // ASSERT rather than EXPECT, so the indexed loop below never reads past either vector.
  ASSERT_EQ(keys.size(), documented.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].browser, documented[i].browser) << i;
    EXPECT_EQ(keys[i].key, documented[i].key) << browserName(keys[i].browser);
    EXPECT_EQ(keys[i].kind, documented[i].kind) << browserName(keys[i].browser);
  }
}

class InstallerTest : public ::testing::Test {
 protected:
  // The error_code overload reports a failed removal into `ignored` instead of throwing during
  // teardown.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // The directory is set, so manifestPath returns that folder and hasPlace is true on any system;
  // value() expects completeRequest to accept the request.
  InstallRequest request(InstallAction action, bool force = false) {
    InstallRequest r{.hostPath = utf8FromPath(dir_ / "zelvora-docbridge"), .extensionIds = {extensionId},
                     .directory = utf8FromPath(dir_ / "profile" / "NativeMessagingHosts"), .force = force};
    return completeRequest(r, action).value();
  }
  // The default host name plus ".json", inside the folder that request() names.
  fs::path manifest() const { return dir_ / "profile" / "NativeMessagingHosts" / "com.zelvora.docbridge.json"; }

  // Created when the fixture is constructed, so each test starts from an empty folder of its own.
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

  // One line for the one manifest removed; a second uninstall finds nothing, which gives an empty
  // list rather than an error.
  auto removed = uninstall(request(InstallAction::uninstall));
  ASSERT_TRUE(removed.has_value()) << removed.error().text();
  EXPECT_EQ(removed->size(), 1U);
  EXPECT_FALSE(fs::exists(manifest()));
  auto again = uninstall(request(InstallAction::uninstall));
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->empty());
}

// A file whose name field is another host's counts as foreign.
TEST_F(InstallerTest, AManifestThatIsNotOursIsKept) {
  fs::create_directories(manifest().parent_path());
  std::ofstream(manifest()) << R"({"name":"com.other.host"})";

  auto refused = install(request(InstallAction::install));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refusalOf(refused.error()), Refusal::foreignManifest) << refused.error().text();
  // Uninstall leaves the foreign file alone and reports nothing done, and the file keeps its exact
  // text.
  auto kept = uninstall(request(InstallAction::uninstall));
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->empty());
  EXPECT_EQ(test_support::readAll(manifest()), R"({"name":"com.other.host"})");

  // With force the same install replaces the foreign file with ours.
  ASSERT_TRUE(install(request(InstallAction::install, true)).has_value());
  EXPECT_TRUE(isOurManifest(test_support::readAll(manifest()), "com.zelvora.docbridge"));
}

// Something where the manifest goes that cannot be read (here a folder) may
// be anyone's: install refuses to replace it without --force, and uninstall
// says why it cannot tell instead of passing over it.
TEST_F(InstallerTest, AManifestThatCannotBeReadIsNeitherReplacedNorPassedOver) {
  // A folder at the manifest's path cannot be read as a manifest.
  fs::create_directories(manifest());

  auto refused = install(request(InstallAction::install));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refusalOf(refused.error()), Refusal::foreignManifest) << refused.error().text();
  EXPECT_NE(refused.error().text().find("cannot be read"), std::string::npos) << refused.error().text();

  auto uninstalled = uninstall(request(InstallAction::uninstall));
  ASSERT_FALSE(uninstalled.has_value());
  // The uninstall failure is an ordinary error, not a refusal, and the folder stays.
  EXPECT_EQ(refusalOf(uninstalled.error()), std::nullopt);
  EXPECT_TRUE(fs::is_directory(manifest()));
}

TEST_F(InstallerTest, AManifestThatCannotBeWrittenSaysWhy) {
  fs::path temporary = manifest();
  // The temporary name is the manifest path plus ".tmp-" and the process id, so pid 4321 gives
  // "com.zelvora.docbridge.json.tmp-4321"; a folder there makes the first open fail.
  temporary += ".tmp-" + std::to_string(platform::currentProcessId());
  fs::create_directories(temporary);  // where the file would be written first

  auto refused = install(request(InstallAction::install));
  ASSERT_FALSE(refused.has_value());
  // The error text must start with "open ", the temporary path and ": ", followed by the system's
  // reason.
  const std::string prefix = "open " + utf8FromPath(temporary) + ": ";
  const std::string& text = refused.error().text();
  ASSERT_TRUE(text.starts_with(prefix)) << text;
  // The system's reason, whatever its words.
  EXPECT_NE(text.substr(prefix.size()), "failed");
  EXPECT_NE(text.substr(prefix.size()), "the stream failed");
  // The failed write leaves no manifest behind.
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
  // Spaces around each id are trimmed and empty items are dropped; inner spaces stay.
  for (const auto& [text, ids] : cases) EXPECT_EQ(splitIdList(text), ids) << text;
}

// Both kinds are written first; a later call with extension ids only rewrites the chromium
// manifest and leaves the other byte for byte.
TEST_F(InstallerTest, PackageManifestsRewrittenOneKindAtATime) {
  const std::string folder = utf8FromPath(dir_);
  ASSERT_TRUE(
      writeManifestsBesideHost(folder, "zelvora-docbridge.exe", {extensionId}, {"a@b.c"}, ReplaceForeign::no));
  // The firefox manifest beside the host is named with ".firefox.json" after the host name.
  const std::string firefox = test_support::readAll(dir_ / "com.zelvora.docbridge.firefox.json");

  const std::string other = "ponmlkjihgfedcbaponmlkjihgfedcba";
  auto done = writeManifestsBesideHost(folder, "zelvora-docbridge.exe", {other}, {}, ReplaceForeign::no);
  ASSERT_TRUE(done.has_value()) << done.error().text();
  // One line, for the one manifest written.
  EXPECT_EQ(done->size(), 1U);
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.json"),
            hostManifest(ManifestKind::chromium, hostName, "zelvora-docbridge.exe", {other}));
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.firefox.json"), firefox);

  // One bad id and nothing is written.
  auto refused =
      writeManifestsBesideHost(folder, "zelvora-docbridge.exe", {extensionId}, {"not an id"}, ReplaceForeign::no);
  // The bad add-on id fails the whole call before anything is written, so the chromium manifest
  // still names `other`.
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(test_support::readAll(dir_ / "com.zelvora.docbridge.json"),
            hostManifest(ManifestKind::chromium, hostName, "zelvora-docbridge.exe", {other}));
  // The host must be given by its bare file name; a name with a folder part is refused.
  EXPECT_FALSE(writeManifestsBesideHost(folder, "bin/zelvora-docbridge.exe", {other}, {}, ReplaceForeign::no).has_value());
}

// Where the browsers' own documentation says they read a host's manifest,
// written down here from it, not from the installer's table:
// - Chrome and Chromium: https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging#native-messaging-host-location
// - Edge: https://learn.microsoft.com/en-us/microsoft-edge/extensions/developer-guide/native-messaging
// - Firefox: https://developer.mozilla.org/docs/Mozilla/Add-ons/WebExtensions/Native_manifests
struct DocumentedPlaces {
  Browser browser;
  const char* userFolder;    // Linux, under the home folder
  const char* systemFolder;  // Linux, for every user
  const char* windowsKey;    // under HKCU or HKLM; the manifest's path is its default value
  const char* listMember;    // the manifest's list of allowed extensions
};
// Four rows, in the order of windowsHostKeys; listMember tells the two manifest kinds apart in the
// written text.
const DocumentedPlaces documented[] = {
    {Browser::chrome, ".config/google-chrome/NativeMessagingHosts", "/etc/opt/chrome/native-messaging-hosts",
     "Software\\Google\\Chrome\\NativeMessagingHosts\\com.zelvora.docbridge", "allowed_origins"},
    {Browser::chromium, ".config/chromium/NativeMessagingHosts", "/etc/chromium/native-messaging-hosts",
     "Software\\Chromium\\NativeMessagingHosts\\com.zelvora.docbridge", "allowed_origins"},
    {Browser::edge, ".config/microsoft-edge/NativeMessagingHosts", "/etc/opt/edge/native-messaging-hosts",
     "Software\\Microsoft\\Edge\\NativeMessagingHosts\\com.zelvora.docbridge", "allowed_origins"},
    {Browser::firefox, ".mozilla/native-messaging-hosts", "/usr/lib/mozilla/native-messaging-hosts",
     "Software\\Mozilla\\NativeMessagingHosts\\com.zelvora.docbridge", "allowed_extensions"},
};

// The key each browser reads first is the one the installer writes (the
// registry itself is tested under Wine, installer_wine_test.sh).
TEST(DocumentedPlacesTest, EachBrowserReadsItsDocumentedKeyFirst) {
  for (const auto& d : documented) {
    SCOPED_TRACE(browserName(d.browser));
    // Checked first, so front() below is never called on an empty list.
    ASSERT_FALSE(placesOf(d.browser).vendorKeys.empty());
    // The first vendor key, then "\NativeMessagingHosts\" and the default host name, must equal
    // the documented key.
    EXPECT_EQ(std::string(placesOf(d.browser).vendorKeys.front()) + "\\NativeMessagingHosts\\" + std::string(hostName),
              d.windowsKey);
  }
}

#ifndef _WIN32
TEST_F(InstallerTest, EveryBrowsersDocumentedFolderForTheUserAndForEveryUser) {
  // setEnv changes the process environment that userManifestFolder and systemManifestFolder read.
  test_support::ScopedProcessState restore{"HOME", testSystemRootVariable};
  const fs::path home = dir_ / "home", root = dir_ / "root";
  test_support::setEnv("HOME", utf8FromPath(home));
  test_support::setEnv(testSystemRootVariable, utf8FromPath(root));
  for (bool machineWide : {false, true}) {
    SCOPED_TRACE(machineWide ? "--system" : "the user");
    // For a machine-wide install, "/etc/opt/chrome/native-messaging-hosts" loses its leading "/"
    // through relative_path and lands under root, which matches the concatenation in
    // systemManifestFolder.
    auto where = [&](const DocumentedPlaces& d) {
      return machineWide ? root / fs::path(d.systemFolder).relative_path() / "com.zelvora.docbridge.json"
                         : home / d.userFolder / "com.zelvora.docbridge.json";
    };
    // --force: the host is not in a folder only root can change.
    InstallRequest r{.hostPath = "/opt/zelvora/zelvora-docbridge", .extensionIds = {extensionId},
                     .addonIds = {"docbridge@zelvora.com"}, .machineWide = machineWide, .force = machineWide};
    // Both kinds of id give the four default browsers; the scratch home holds no configuration
    // folders, so no other browser counts as installed.
    auto done = install(completeRequest(r, InstallAction::install).value());
    ASSERT_TRUE(done.has_value()) << done.error().text();
    for (const auto& d : documented) {
      auto text = test_support::readAll(where(d));
      EXPECT_NE(text.find(d.listMember), std::string::npos) << where(d);
    }
    // An uninstall with neither ids nor host path is accepted and covers the four default
    // browsers, one line each.
    auto removed = uninstall(
        completeRequest(InstallRequest{.machineWide = machineWide}, InstallAction::uninstall).value());
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->size(), 4U);
    for (const auto& d : documented) EXPECT_FALSE(fs::exists(where(d))) << where(d);
  }
}

TEST_F(InstallerTest, OtherBrowsersOnlyWhereInstalled) {
  test_support::ScopedProcessState restore{"HOME"};
  test_support::setEnv("HOME", utf8FromPath(dir_));
  // Creating the configuration folder is what makes browserInstalled report this browser, so it is
  // added to the defaults.
  fs::create_directories(dir_ / ".librewolf");
  InstallRequest r{.hostPath = "/opt/zelvora/zelvora-docbridge", .extensionIds = {extensionId},
                   .addonIds = {"docbridge@zelvora.com"}};
  auto done = install(completeRequest(r, InstallAction::install).value());
  ASSERT_TRUE(done.has_value()) << done.error().text();
  auto text = test_support::readAll(dir_ / ".librewolf/native-messaging-hosts/com.zelvora.docbridge.json");
  EXPECT_NE(text.find("allowed_extensions"), std::string::npos);
  // No folder is created for the browsers that were not found installed.
  EXPECT_FALSE(fs::exists(dir_ / ".config/vivaldi"));
  EXPECT_FALSE(fs::exists(dir_ / ".config/BraveSoftware"));

  // Opera's Linux folder is not confirmed: skipped with a line, not a failure.
  InstallRequest opera{.hostPath = "/opt/zelvora/zelvora-docbridge", .extensionIds = {extensionId},
                       .browsers = {Browser::opera}};
  // The opera row has no confirmed user folder, so hasPlace is false and install succeeds with a
  // single explanatory line and no file.
  auto skipped = install(completeRequest(opera, InstallAction::install).value());
  ASSERT_TRUE(skipped.has_value()) << skipped.error().text();
  ASSERT_EQ(skipped->size(), 1U);
  EXPECT_NE(skipped->front().find("opera: no confirmed place"), std::string::npos) << skipped->front();
}
#endif

}  // namespace
}  // namespace docbridge
