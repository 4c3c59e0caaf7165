#include <windows.h>

#include <algorithm>

#include "file.h"
#include "win32.h"

namespace docbridge::platform {

void File::close() {
  if (isOpen()) ::CloseHandle(asHandle(release()));
}

Result<std::size_t> readSome(NativeHandle handle, std::span<char> dst) {
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(dst.size(), 1U << 30));
  DWORD got = 0;
  if (::ReadFile(asHandle(handle), dst.data(), want, &got, nullptr)) return got;
  DWORD err = ::GetLastError();
  // The writing side closed the pipe: that is how the browser ends our input.
  if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;
  return fail("read: " + windowsErrorText(err));
}

// An anonymous pipe cannot be waited on with a time limit, but PeekNamedPipe
// tells how much is waiting without blocking, and fails with
// ERROR_BROKEN_PIPE once the writing side is gone and nothing is left
// (https://learn.microsoft.com/windows/win32/api/namedpipeapi/nf-namedpipeapi-peeknamedpipe):
// asked every few milliseconds, so that ReadFile never blocks here.
Result<std::optional<std::string>> readToEndWithin(NativeHandle handle, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  char buffer[4096];
  for (;;) {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(asHandle(handle), nullptr, 0, nullptr, &waiting, nullptr)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return std::optional<std::string>(std::move(text));
      return fail("read: " + windowsErrorText(err));
    }
    if (waiting > 0) {
      const std::size_t got = TRY(readSome(handle, std::span<char>(buffer, std::min<std::size_t>(waiting, sizeof buffer))));
      if (got == 0) return std::optional<std::string>(std::move(text));
      text.append(buffer, got);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::optional<std::string>{};
    ::Sleep(5);
  }
}

Status writeAll(NativeHandle handle, std::span<const char> src) {
  while (!src.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(src.size(), 1U << 30));
    DWORD written = 0;
    if (!::WriteFile(asHandle(handle), src.data(), chunk, &written, nullptr)) {
      return fail("write: " + windowsErrorText(::GetLastError()));
    }
    if (written == 0) return fail("write: no progress");
    src = src.subspan(written);
  }
  return {};
}

}  // namespace docbridge::platform
