// The Windows build's shell calls, under Wine: each request makes exactly
// the documented call with the documented arguments, inside COM's
// single-threaded apartment (through the calls passed in, so no window
// opens); and the system's own calls are reached and answer.
#include "shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "utf8_path.h"
#include "win32.h"
#include "win32_shell.h"

namespace docbridge::platform {
namespace {

// What the stand-ins for the Win32 calls saw; one test at a time.
struct Seen {
  std::vector<std::string> calls;
  std::optional<SHELLEXECUTEINFOW> info;
  std::wstring verb, file, shellClass;
  bool parametersGiven = false;
  std::wstring parsed;
  PIDLIST_ABSOLUTE madeItem = nullptr;
  PCIDLIST_ABSOLUTE shownItem = nullptr;
  UINT shownCount = 99;
  PCUITEMID_CHILD_ARRAY shownChildren = nullptr;
  DWORD shownFlags = 99;
  std::vector<bool> singleThreaded;  // COM's apartment at each call
  // What the stand-ins answer.
  bool executeSucceeds = true;
  HRESULT parseAnswer = S_OK;
  HRESULT showAnswer = S_OK;
};
Seen seen;

void noteApartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  const bool known = SUCCEEDED(::CoGetApartmentType(&type, &qualifier));
  seen.singleThreaded.push_back(known && (type == APTTYPE_STA || type == APTTYPE_MAINSTA));
}

BOOL WINAPI recordExecute(SHELLEXECUTEINFOW* info) {
  seen.calls.push_back("ShellExecuteExW");
  noteApartment();
  seen.info = *info;
  seen.verb = info->lpVerb != nullptr ? info->lpVerb : L"";
  seen.file = info->lpFile != nullptr ? info->lpFile : L"";
  seen.shellClass = info->lpClass != nullptr ? info->lpClass : L"";
  seen.parametersGiven = info->lpParameters != nullptr;
  if (seen.executeSucceeds) return TRUE;
  ::SetLastError(ERROR_PATH_NOT_FOUND);
  return FALSE;
}

HRESULT WINAPI recordParse(PCWSTR name, IBindCtx*, PIDLIST_ABSOLUTE* item, SFGAOF, SFGAOF*) {
  seen.calls.push_back("SHParseDisplayName");
  noteApartment();
  seen.parsed = name;
  *item = nullptr;
  if (FAILED(seen.parseAnswer)) return seen.parseAnswer;
  // A list the caller frees with the COM allocator, as the shell's are.
  seen.madeItem = static_cast<PIDLIST_ABSOLUTE>(::CoTaskMemAlloc(sizeof(USHORT)));
  seen.madeItem->mkid.cb = 0;
  *item = seen.madeItem;
  return seen.parseAnswer;
}

HRESULT WINAPI recordShow(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY children, DWORD flags) {
  seen.calls.push_back("SHOpenFolderAndSelectItems");
  noteApartment();
  seen.shownItem = folder;
  seen.shownCount = count;
  seen.shownChildren = children;
  seen.shownFlags = flags;
  return seen.showAnswer;
}

constexpr Win32ShellCalls recorders{recordExecute, recordParse, recordShow};

struct Case {
  const char* name;
  ShellRequest request;
  bool executeSucceeds = true;
  HRESULT parseAnswer = S_OK;
  HRESULT showAnswer = S_OK;
  std::vector<std::string> calls;
  std::string error;  // empty: the call succeeds
};

TEST(ShellWindowsTest, EachRequestMakesTheDocumentedCallInsideCom) {
  const std::string share = "\\\\fs01\\share\\J\xC3\xBCrgen P\\";
  const std::string file = "C:\\Docs\\tool.exe";
  const std::vector<Case> cases = {
      {"a folder", {ShellAction::openFolder, share}, true, S_OK, S_OK, {"ShellExecuteExW"}, ""},
      {"a folder the shell cannot open", {ShellAction::openFolder, share}, false, S_OK, S_OK, {"ShellExecuteExW"},
       "ShellExecuteExW: " + windowsErrorText(ERROR_PATH_NOT_FOUND)},
      {"a file to show", {ShellAction::showInFolder, file}, true, S_OK, S_OK,
       {"SHParseDisplayName", "SHOpenFolderAndSelectItems"}, ""},
      {"S_FALSE is a success", {ShellAction::showInFolder, file}, true, S_OK, S_FALSE,
       {"SHParseDisplayName", "SHOpenFolderAndSelectItems"}, ""},
      {"a path the shell cannot parse", {ShellAction::showInFolder, file}, true, E_INVALIDARG, S_OK,
       {"SHParseDisplayName"}, "SHParseDisplayName: " + windowsErrorText(static_cast<unsigned long>(E_INVALIDARG))},
      {"a file the shell cannot show", {ShellAction::showInFolder, file}, true, S_OK, E_FAIL,
       {"SHParseDisplayName", "SHOpenFolderAndSelectItems"},
       "SHOpenFolderAndSelectItems: " + windowsErrorText(static_cast<unsigned long>(E_FAIL))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen = Seen{};
    seen.executeSucceeds = c.executeSucceeds;
    seen.parseAnswer = c.parseAnswer;
    seen.showAnswer = c.showAnswer;
    const Status done = callShellThrough(c.request, recorders);
    EXPECT_EQ(done ? "" : done.error().text(), c.error);
    EXPECT_EQ(seen.calls, c.calls);
    // Inside the single-threaded apartment that shell extensions need.
    EXPECT_EQ(seen.singleThreaded, std::vector<bool>(c.calls.size(), true));
    const std::wstring path = pathFromUtf8(c.request.path).wstring();
    if (c.request.action == ShellAction::openFolder) {
      // The folder class's "open" verb: it browses, whatever the path names.
      ASSERT_TRUE(seen.info.has_value());
      EXPECT_EQ(seen.info->cbSize, sizeof(SHELLEXECUTEINFOW));
      EXPECT_EQ(seen.info->fMask, static_cast<ULONG>(SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI));
      EXPECT_EQ(seen.verb, L"open");
      EXPECT_EQ(seen.shellClass, L"Folder");
      EXPECT_EQ(seen.file, path);
      EXPECT_FALSE(seen.parametersGiven);
      EXPECT_EQ(seen.info->nShow, SW_SHOWNORMAL);
    } else {
      EXPECT_EQ(seen.parsed, path);
      if (SUCCEEDED(c.parseAnswer)) {
        // The item itself, with no child items: its folder opens with it selected.
        EXPECT_EQ(seen.shownItem, seen.madeItem);
        EXPECT_EQ(seen.shownCount, 0U);
        EXPECT_EQ(seen.shownChildren, nullptr);
        EXPECT_EQ(seen.shownFlags, 0U);
      }
    }
  }
  // COM was ended after each call: this thread is in no apartment now.
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  EXPECT_EQ(::CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
}

// The system's own calls are the ones made: paths Wine's shell cannot parse
// (a network path, which it refuses, and a file that is not there) are
// errors named by the call, not successes. A path it can parse would open an
// explorer window under Wine, which outlives the test: none is asked for.
TEST(ShellWindowsTest, TheSystemsCallsAreReachedAndAnswer) {
  const std::filesystem::path dir = test_support::makeScratchDir();
  for (const std::string& path : {std::string("\\\\fs01.invalid\\share\\a.txt"), utf8FromPath(dir / "missing.txt")}) {
    SCOPED_TRACE(path);
    const Status shown = callShell({ShellAction::showInFolder, path});
    ASSERT_FALSE(shown);
    EXPECT_TRUE(shown.error().text().starts_with("SHParseDisplayName: ")) << shown.error().text();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace docbridge::platform
