#include <windows.h>

#include <cstdint>

#include "ascii.h"
#include "file_lock.h"
#include "win32.h"

namespace docbridge::platform {

FilePathLock::~FilePathLock() {
  if (handle_ == invalidHandle) return;
  ::ReleaseMutex(asHandle(handle_));
  ::CloseHandle(asHandle(handle_));
}

// A mutex in the session's own namespace ("Local\"), where other users'
// sessions cannot create or hold it; its name stands for the full path,
// upper-cased as Windows compares file names, hashed to fit the name's
// limit of MAX_PATH characters.
// https://learn.microsoft.com/windows/desktop/TermServ/kernel-object-namespaces
// https://learn.microsoft.com/windows/win32/sync/object-names
Result<FilePathLock> lockFilePath(const std::string& path, std::chrono::milliseconds wait) {
  const std::wstring wide = TRY(toWide(path, "lock " + path));
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  n = n == 0 ? 0 : ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return fail(pathError("lock", path, ::GetLastError()));
  full.resize(n);
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(), static_cast<int>(full.size()), full.data(),
                      static_cast<int>(full.size()), nullptr, nullptr, 0) == 0) {
    return fail(pathError("lock", path, ::GetLastError()));
  }
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (wchar_t c : full) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 0x100000001b3ULL;
  }
  std::wstring name = L"Local\\docbridge-file-lock-";
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(asciiLower(hexDigits[(hash >> shift) & 0xF]));

  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return fail(pathError("lock", path, ::GetLastError()));
  const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
  // An abandoned mutex (its holder died) is ours now all the same.
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return FilePathLock(asNative(mutex));
  const DWORD err = waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : ::GetLastError();
  ::CloseHandle(mutex);
  return fail(pathError("lock", path, err));
}

}  // namespace docbridge::platform
