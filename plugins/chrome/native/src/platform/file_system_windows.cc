#include <windows.h>

#include "file_system.h"
#include "win32.h"

namespace docbridge::platform {

Result<std::string> temporaryFolder() {
  std::wstring buffer(MAX_PATH + 2, L'\0');
  DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return fail("GetTempPathW: " + windowsErrorText(::GetLastError()));
  buffer.resize(n);
  return fromWide(buffer);
}

Result<PathState> probePath(const std::string& path) {
  const std::wstring wide = TRY(toWide(path, "stat " + path));
  if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return PathState::exists;
  DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_BAD_NETPATH) {
    return PathState::notFound;
  }
  return fail(pathError("stat", path, err));
}

Status makeDirectory(const std::string& path) {
  const std::wstring wide = TRY(toWide(path, "mkdir " + path));
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return {};
  const DWORD err = ::GetLastError();
  if (err == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  }
  return fail(pathError("mkdir", path, err));
}

bool isExistingFile(const std::string& path) {
  auto wide = toWide(path);
  if (!wide) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// https://learn.microsoft.com/en-us/windows/win32/api/sysinfoapi/nf-sysinfoapi-getsystemdirectoryw:
// the length without the terminator, or the size needed with it.
Result<std::string> systemDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const UINT n = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return fail("GetSystemDirectoryW: " + windowsErrorText(::GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return fromWide(buffer);
    }
    buffer.resize(n);
  }
}

Status replaceFile(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = TRY(toWide(from, "rename " + from));
  const std::wstring wideTo = TRY(toWide(to, "rename " + from));
  if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return fail(pathError("rename", from, ::GetLastError()));
}

Result<bool> removeFile(const std::string& path) {
  auto wide = toWide(path);
  if (!wide) return fail(Error::wrap("remove " + path + ": ", wide.error()));
  if (::DeleteFileW(wide->c_str())) return true;
  const DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
  return fail(pathError("remove", path, err));
}

}  // namespace docbridge::platform
