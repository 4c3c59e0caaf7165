#include "program_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/wine_stand_ins.h"

namespace docbridge {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;
using platform::RegistryView;

constexpr AppPathsPlace hkcu64{RegistryRoot::currentUser, RegistryView::bits64};
constexpr AppPathsPlace hkcu32{RegistryRoot::currentUser, RegistryView::bits32};
constexpr AppPathsPlace hklm64{RegistryRoot::localMachine, RegistryView::bits64};
constexpr AppPathsPlace hklm32{RegistryRoot::localMachine, RegistryView::bits32};

const std::string word = R"(C:\Program Files (x86)\Microsoft Office\root\Office16\WINWORD.EXE)";
const std::string msiWord = R"(C:\Program Files\Microsoft Office\Office15\WINWORD.EXE)";

RegistryValue text(std::string value, RegistryValue::Type type = RegistryValue::Type::string) {
  RegistryValue v;
  v.type = type;
  v.text = std::move(value);
  return v;
}

RegistryValue number() {
  RegistryValue v;
  v.type = RegistryValue::Type::dword;
  v.number = 1;
  return v;
}

struct Case {
  const char* name;
  std::vector<std::pair<AppPathsPlace, RegistryValue>> registered;
  std::string expected;  // the path, or the error's text starting with "!"
};

TEST(AppPathsProgram, TheFirstRegistrationDecidesAndMustNameAnExistingAbsoluteFile) {
  const std::string hkcuKey = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\winword.exe)";
  const std::string hklmKey = R"(HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\winword.exe)";
  const std::vector<Case> cases = {
      {"nowhere", {}, "!winword is not installed: no App Paths registration"},
      {"32-bit Office, machine-wide", {{hklm32, text(word)}}, word},
      {"64-bit Office, machine-wide", {{hklm64, text(msiWord)}}, msiWord},
      {"the 64-bit view first", {{hklm32, text(word)}, {hklm64, text(msiWord)}}, msiWord},
      {"the user's before the machine's", {{hklm64, text(msiWord)}, {hkcu32, text(word)}}, word},
      {"the user's 64-bit view first", {{hkcu32, text(msiWord)}, {hkcu64, text(word)}}, word},
      {"written quoted", {{hkcu64, text('"' + word + '"')}}, word},
      {"expanded from REG_EXPAND_SZ", {{hklm64, text(word, RegistryValue::Type::expandString)}}, word},
      {"a network path", {{hklm64, text(R"(\\server\office\WINWORD.EXE)")}}, R"(\\server\office\WINWORD.EXE)"},
      {"a bare name, though the machine's is good",
       {{hkcu64, text("WINWORD.EXE")}, {hklm64, text(msiWord)}},
       "!winword is not installed: " + hkcuKey + " (64-bit view) names \"WINWORD.EXE\", not an absolute path"},
      {"relative to a drive's current folder",
       {{hkcu32, text(R"(C:WINWORD.EXE)")}},
       "!winword is not installed: " + hkcuKey + " (32-bit view) names \"C:WINWORD.EXE\", not an absolute path"},
      {"relative to the current drive",
       {{hklm32, text(R"(\Office16\WINWORD.EXE)")}},
       "!winword is not installed: " + hklmKey + R"( (32-bit view) names "\Office16\WINWORD.EXE", not an absolute path)"},
      {"a quote on one side only",
       {{hklm64, text('"' + word)}},
       "!winword is not installed: " + hklmKey + " (64-bit view) names \"\"" + word + "\", not an absolute path"},
      {"a file that is not there",
       {{hklm64, text(R"(C:\Office\WINWORD.EXE)")}},
       "!winword is not installed: " + hklmKey + R"( (64-bit view) names C:\Office\WINWORD.EXE, which does not exist)"},
      {"a number", {{hkcu64, number()}}, "!winword is not installed: " + hkcuKey + " (64-bit view) does not hold a path"},
      {"empty", {{hkcu64, text("")}}, "!winword is not installed: " + hkcuKey + " (64-bit view) names \"\", not an absolute path"},
  };
  const std::set<std::string> files = {word, msiWord, R"(\\server\office\WINWORD.EXE)"};
  const auto exists = [&](const std::string& path) { return files.contains(path); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> keysAsked;
    const auto read = [&](RegistryRoot root, const std::string& key,
                          RegistryView view) -> Result<std::optional<RegistryValue>> {
      keysAsked.push_back(key);
      for (const auto& [place, value] : c.registered) {
        if (place.root == root && place.view == view) return std::optional<RegistryValue>(value);
      }
      return std::nullopt;
    };
    auto found = appPathsProgram("winword", read, exists);
    if (c.expected.starts_with('!')) {
      ASSERT_FALSE(found.has_value()) << *found;
      EXPECT_EQ(found.error().text(), c.expected.substr(1));
    } else {
      ASSERT_TRUE(found.has_value()) << found.error().text();
      EXPECT_EQ(*found, c.expected);
    }
    ASSERT_FALSE(keysAsked.empty());
    for (const std::string& key : keysAsked) EXPECT_EQ(key, R"(Software\Microsoft\Windows\CurrentVersion\App Paths\winword.exe)");
  }
}

TEST(AppPathsProgram, AKeyThatCannotBeReadStopsTheLookup) {
  std::vector<AppPathsPlace> asked;
  const auto read = [&](RegistryRoot root, const std::string&, RegistryView view) -> Result<std::optional<RegistryValue>> {
    asked.push_back({root, view});
    if (root == RegistryRoot::currentUser && view == RegistryView::bits32) return fail("open HKCU\\...: Access is denied.");
    return std::optional<RegistryValue>(text(word));
  };
  // The 64-bit view answers first; with it gone the unreadable one decides.
  auto found = appPathsProgram("excel", read, [](const std::string&) { return true; });
  ASSERT_TRUE(found.has_value());
  const auto noHkcu64 = [&](RegistryRoot root, const std::string& key,
                            RegistryView view) -> Result<std::optional<RegistryValue>> {
    if (root == RegistryRoot::currentUser && view == RegistryView::bits64) return std::nullopt;
    return read(root, key, view);
  };
  found = appPathsProgram("excel", noHkcu64, [](const std::string&) { return true; });
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error().text(), "excel is not installed: open HKCU\\...: Access is denied.");
}

#ifdef _WIN32
// The lookups against the Wine prefix the stand-ins were put into.
TEST(ProgramLookup, FindsWhatTheSystemFolderAndTheRegistryHold) {
  test_support::installStandIns();
  auto powerShell = findPowerShell();
  ASSERT_TRUE(powerShell.has_value()) << powerShell.error().text();
  EXPECT_EQ(*powerShell, test_support::systemPowerShell());

  auto winword = findOfficeProgram(OfficeApplication::word);  // quoted, in HKCU
  ASSERT_TRUE(winword.has_value()) << winword.error().text();
  EXPECT_EQ(*winword, test_support::standInOffice("WINWORD.EXE"));
  auto excel = findOfficeProgram(OfficeApplication::excel);  // REG_EXPAND_SZ in HKLM's 32-bit view
  ASSERT_TRUE(excel.has_value()) << excel.error().text();
  EXPECT_EQ(*excel, test_support::standInOffice("EXCEL.EXE"));
  auto powerPoint = findOfficeProgram(OfficeApplication::powerpoint);
  ASSERT_FALSE(powerPoint.has_value());
  EXPECT_EQ(powerPoint.error().text(), "powerpnt is not installed: no App Paths registration");
}
#else
TEST(ProgramLookup, NamesOfficeByItsExecutableName) {
  for (const OfficeExecutable& office : officeExecutables) EXPECT_EQ(findOfficeProgram(office.application), office.executable);
}
#endif

}  // namespace
}  // namespace docbridge
