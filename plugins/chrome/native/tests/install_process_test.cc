// The built installer tool, started as a user starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host_process.h"

namespace docbridge {
namespace {

namespace fs = std::filesystem;

// The installer tool with no input; run in the system's temporary folder.
test_support::HostRun runInstaller(const std::vector<std::string>& arguments) {
  return test_support::runProgram(platform::programBesideThisOne("zelvora-docbridge-install").value(), arguments, "",
                                  {utf8FromPath(fs::temp_directory_path())});
}

class InstallProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_support::makeScratchDir(); }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_ / "closed", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// A host path the system cannot even look at is an error of the tool, not
// a crash: one line on standard error, exit status 1, nothing written.
TEST_F(InstallProcessTest, AHostPathThatCannotBeLookedAtIsAnError) {
  struct Case {
    const char* name;
    std::string host;
    std::string reason;  // in the error line; empty: any
  };
  const std::string longName(300, 'h');  // past any file system's longest name
  std::string longPath = utf8FromPath(dir_);
  while (longPath.size() < 40'000) longPath += "/folder";
#ifdef _WIN32
  const std::string cannotLook;  // Wine calls such a path absent: "no host at"
#else
  const std::string cannotLook = "cannot look for the host at ";
#endif
  std::vector<Case> cases = {
      {"a name too long", utf8FromPath(dir_ / longName), cannotLook},
      {"a path too long", longPath + "/zelvora-docbridge", cannotLook},
  };
#ifndef _WIN32
  // A link to itself; and a folder that may not be read (root reads it all the
  // same, and then finds no host there).
  std::error_code ec;
  fs::create_symlink(dir_ / "loop", dir_ / "loop", ec);
  ASSERT_FALSE(ec) << ec.message();
  cases.push_back({"a link to itself", utf8FromPath(dir_ / "loop" / "zelvora-docbridge"), "cannot look for the host at "});
  fs::create_directory(dir_ / "closed", ec);
  ASSERT_FALSE(ec) << ec.message();
  fs::permissions(dir_ / "closed", fs::perms::none, ec);
  cases.push_back({"a folder that may not be read", utf8FromPath(dir_ / "closed" / "zelvora-docbridge"), ""});
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = runInstaller({"install", "--host", c.host, "--extension-id", std::string(32, 'a'), "--dir",
                             utf8FromPath(dir_ / "manifests")});
    EXPECT_EQ(run.exitCode, 1U) << run.errors.substr(0, 200);
    EXPECT_TRUE(run.errors.starts_with("zelvora-docbridge-install: " + c.reason)) << run.errors.substr(0, 200);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(fs::exists(dir_ / "manifests"));
  }
}

// The installer's refusals reach the user with the flags that answer them,
// which only the program knows.
TEST_F(InstallProcessTest, RefusalsNameTheFlagThatOverridesThem) {
  const std::string host = platform::programBesideThisOne("zelvora-docbridge").value();
  const fs::path folder = dir_ / "manifests";
  fs::create_directories(folder);
  std::ofstream(folder / "com.zelvora.docbridge.json") << R"({"name":"com.other.host"})";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string id(32, 'a');
  const std::vector<Case> cases = {
      {"a manifest that is not ours", {"install", "--host", host, "--extension-id", id, "--dir", utf8FromPath(folder)},
       "zelvora-docbridge-install: " + utf8FromPath(folder / "com.zelvora.docbridge.json") +
           " exists and is not a manifest of com.zelvora.docbridge; use --force to replace it\n"},
      {"no ids", {"install", "--host", host},
       "zelvora-docbridge-install: give at least one extension id or Firefox add-on id (--extension-id, "
       "--firefox-id)\n"},
      {"a browser without its ids", {"install", "--host", host, "--extension-id", id, "--browser", "firefox"},
       "zelvora-docbridge-install: firefox needs a Firefox add-on id (--firefox-id)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = runInstaller(c.arguments);
    EXPECT_NE(run.exitCode, 0U);
    std::string errors = run.errors;
    std::erase(errors, '\r');  // Windows writes its line ends as CR LF
    EXPECT_EQ(errors, c.error);
  }
}

}  // namespace
}  // namespace docbridge
