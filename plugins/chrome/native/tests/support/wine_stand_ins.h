// Under Wine: puts the stand-in PowerShell where Windows PowerShell lives in
// the test's Wine prefix, and stand-in Office programs where Click-to-Run
// Office puts its own, registered under App Paths as Office registers them.
// Every test process calls installStandIns; the work is done under a named
// mutex and only when something differs, so tests running side by side in
// one prefix never copy over a program another one is running.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_system.h"
#include "subprocess.h"
#include "support/scratch_dir.h"
#include "utf8_path.h"

namespace docbridge::test_support {

// The stand-in for PowerShell and Office alike, built beside the tests.
inline std::filesystem::path standInProgram() {
  return pathFromUtf8(platform::currentExecutablePath().value()).parent_path() / "fake-bin" / "powershell.exe";
}

inline std::string systemPowerShell() {
  return platform::systemDirectory().value() + "\\WindowsPowerShell\\v1.0\\powershell.exe";
}

// e.g. C:\Program Files (x86)\Microsoft Office\root\Office16\WINWORD.EXE
inline std::string standInOffice(const std::string& name) {
  return getEnv("ProgramFiles(x86)").value() + "\\Microsoft Office\\root\\Office16\\" + name;
}

namespace stand_ins_detail {

inline void copyWhenDifferent(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (readAll(from) == readAll(to)) return;
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

inline void setDefault(HKEY root, const std::wstring& key, REGSAM view, DWORD type, const std::wstring& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(handle, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(handle);
}

}  // namespace stand_ins_detail

// winword: HKCU, quoted; excel: HKLM's 32-bit view, REG_EXPAND_SZ (Wine 8
// links that view's App Paths to the 64-bit one, so the order of the views
// is shown by the unit tests of appPathsProgram only); powerpnt: not
// registered anywhere.
inline void installStandIns() {
  using namespace stand_ins_detail;
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Local\\zelvora-docbridge-test-stand-ins");
  ASSERT_NE(mutex, nullptr);
  ::WaitForSingleObject(mutex, INFINITE);
  copyWhenDifferent(standInProgram(), pathFromUtf8(systemPowerShell()));
  copyWhenDifferent(standInProgram(), pathFromUtf8(standInOffice("WINWORD.EXE")));
  copyWhenDifferent(standInProgram(), pathFromUtf8(standInOffice("EXCEL.EXE")));
  const std::wstring appPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
  setDefault(HKEY_CURRENT_USER, appPaths + L"winword.exe", KEY_WOW64_64KEY, REG_SZ,
             L"\"" + pathFromUtf8(standInOffice("WINWORD.EXE")).wstring() + L"\"");
  setDefault(HKEY_LOCAL_MACHINE, appPaths + L"excel.exe", KEY_WOW64_32KEY, REG_EXPAND_SZ,
             L"%ProgramFiles(x86)%\\Microsoft Office\\root\\Office16\\EXCEL.EXE");
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      ::RegDeleteKeyExW(root, (appPaths + L"powerpnt.exe").c_str(), view, 0);
    }
  }
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

}  // namespace docbridge::test_support
#endif
