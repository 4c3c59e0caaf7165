#include "install_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ascii.h"
#include "this_process.h"
#include "refusal.h"
#include "support/scratch_dir.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* folder;
  std::string error;          // empty: allowed
  bool overridable = false;   // the refusal is one the owner may override
};

void expectRule(const LocationFacts& facts, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    Status got = checkMachineWideFolder(c.folder, facts);
    if (c.error.empty()) {
      EXPECT_TRUE(got.has_value()) << got.error().text();
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().text(), c.error);
      EXPECT_EQ(refusalOf(got.error()) == Refusal::machineWideHostExposed, c.overridable);
    }
  }
}

TEST(MachineWideLocationTest, UnderAProgramFolderComparedAsWindowsDoes) {
  // Windows compares names ignoring case; the real comparison is the
  // system's (platform::sameFilePath), this one stands in for it.
  const LocationFacts facts{
      .programFolders = {"/Program Files", "/Program Files (x86)"},
      .samePath = [](const std::string& a, const std::string& b) { return equalsIgnoringAsciiCase(a, b); },
      .ownership = [](const std::string&) -> Result<platform::FileOwnership> { return fail("not asked"); },
  };
  const std::string notUnder = " is not under /Program Files or /Program Files (x86)";
  const std::string refused = "a host for every user needs a folder only administrators can change: ";
  expectRule(facts, {
                        {"/Program Files/Zelvora/DocBridge", ""},
                        {"/program files/zelvora/docbridge", ""},
                        {"/Program Files (x86)/Zelvora", ""},
                        {"/Program Files", ""},
                        {"/Program Files/Zelvora/DocBridge/", ""},
                        {"/DocBridge", refused + "/DocBridge" + notUnder, true},
                        {"/Program Files Evil/DocBridge", refused + "/Program Files Evil/DocBridge" + notUnder, true},
                        {"/Program FilesDocBridge", refused + "/Program FilesDocBridge" + notUnder, true},
                        {"/Users/x/Program Files", refused + "/Users/x/Program Files" + notUnder, true},
                        {"/", refused + "/" + notUnder, true},
                    });
}

TEST(MachineWideLocationTest, OwnedByRootAndWritableByNobodyElseUpToTheRoot) {
  const std::map<std::string, platform::FileOwnership> folders = {
      {"/", {true, false}},
      {"/opt", {true, false}},
      {"/opt/zelvora", {true, false}},
      {"/opt/shared", {true, true}},
      {"/opt/shared/zelvora", {true, false}},
      {"/opt/mine", {false, false}},
      {"/tmp", {true, true}},
      {"/tmp/zelvora", {true, false}},
  };
  const LocationFacts facts{
      .programFolders = {},
      .samePath = [](const std::string&, const std::string&) { return false; },
      .ownership = [&](const std::string& path) -> Result<platform::FileOwnership> {
        auto found = folders.find(path);
        if (found == folders.end()) return fail("stat " + path + ": No such file or directory");
        return found->second;
      },
  };
  const std::string refused = "a host for every user needs a folder only root can change: ";
  expectRule(facts, {
                        {"/opt/zelvora", ""},
                        {"/opt", ""},
                        {"/opt/shared", refused + "/opt/shared is writable by group or others", true},
                        {"/opt/shared/zelvora",
                         refused + "/opt/shared, a parent of /opt/shared/zelvora, is writable by group or others", true},
                        {"/tmp/zelvora",
                         refused + "/tmp, a parent of /tmp/zelvora, is writable by group or others", true},
                        {"/opt/mine", refused + "/opt/mine is not owned by root", true},
                        {"/opt/gone", refused + "stat /opt/gone: No such file or directory"},
                    });
}

#ifdef _WIN32
TEST(MachineWideLocationTest, TheSystemsProgramFolders) {
  for (const char* host : {"C:\\Program Files\\Zelvora\\DocBridge\\zelvora-docbridge.exe",
                           "c:\\program files (x86)\\Zelvora\\zelvora-docbridge.exe",
                           "C:/Program Files/Zelvora/zelvora-docbridge.exe"}) {
    Status got = checkMachineWideHost(host);
    EXPECT_TRUE(got.has_value()) << host << ": " << got.error().text();
  }
  for (const char* host : {"C:\\DocBridge\\zelvora-docbridge.exe", "C:\\Program Files Evil\\zelvora-docbridge.exe",
                           "C:\\Program Files\\..\\DocBridge\\zelvora-docbridge.exe"}) {
    Status got = checkMachineWideHost(host);
    ASSERT_FALSE(got.has_value()) << host;
    EXPECT_NE(got.error().text().find("is not under C:\\Program Files or C:\\Program Files (x86)"),
              std::string::npos)
        << got.error().text();
  }
}
#else
// Through stat on real folders. The allowed and the group-writable cases need
// folders that root owns, so they run as root only (as CI runs the tests).
TEST(MachineWideLocationTest, TheSystemsOwnersAndModes) {
  const fs::path scratch = test_support::makeScratchDir();
  Status underTemp = checkMachineWideHost(utf8FromPath(scratch / "zelvora-docbridge"));
  ASSERT_FALSE(underTemp.has_value()) << "the temporary folder is writable by everybody";
  fs::remove_all(scratch);

  std::error_code ec;
  const fs::path top = fs::path("/") / ("docbridge-test-" + std::to_string(platform::currentProcessId()));
  if (!fs::create_directory(top, ec)) GTEST_SKIP() << "cannot make a folder under / (not root)";
  const fs::path folder = top / "zelvora";
  fs::create_directory(folder);
  for (const fs::path& f : {top, folder}) fs::permissions(f, fs::perms(0755), ec);
  const std::string host = utf8FromPath(folder / "zelvora-docbridge");
  auto owner = platform::fileOwnership(utf8FromPath(folder));
  ASSERT_TRUE(owner.has_value());
  if (owner->ownedBySuperuser) {
    Status allowed = checkMachineWideHost(host);
    EXPECT_TRUE(allowed.has_value()) << allowed.error().text();
    fs::permissions(folder, fs::perms(0775));
    Status groupWritable = checkMachineWideHost(host);
    ASSERT_FALSE(groupWritable.has_value());
    EXPECT_NE(groupWritable.error().text().find(utf8FromPath(folder) + " is writable by group or others"),
              std::string::npos)
        << groupWritable.error().text();
  }
  fs::remove_all(top, ec);
}
#endif

}  // namespace
}  // namespace docbridge
