#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "machine_folders.h"
#include "win32.h"

namespace docbridge::platform {

Result<std::string> fullPath(const std::string& path) {
  const std::wstring wide = TRY(toWide(path, "resolve " + path));
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return fail("resolve " + path + ": " + windowsErrorText(::GetLastError()));
  std::wstring buffer(n, L'\0');
  n = ::GetFullPathNameW(wide.c_str(), n, buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) return fail("resolve " + path + ": " + windowsErrorText(::GetLastError()));
  buffer.resize(n);
  return fromWide(buffer);
}

// https://learn.microsoft.com/en-us/windows/win32/shell/knownfolderid: a
// 64-bit program gets C:\Program Files and C:\Program Files (x86).
Result<std::vector<std::string>> machineProgramFolders() {
  std::vector<std::string> folders;
  for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86}) {
    PWSTR path = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path);
    if (FAILED(hr)) {
      ::CoTaskMemFree(path);
      return fail("the Program Files folder is not known: " + windowsErrorText(static_cast<unsigned long>(hr)));
    }
    auto text = fromWide(path);
    ::CoTaskMemFree(path);
    folders.push_back(TRY(std::move(text)));
  }
  return folders;
}

Result<FileOwnership> fileOwnership(const std::string& path) {
  return fail("the owner of " + path + " is not read on Windows");
}

}  // namespace docbridge::platform
