#include <windows.h>

#include <optional>

#include "paths.h"
#include "win32.h"

namespace docbridge::platform {

bool sameFilePath(const std::string& a, const std::string& b) {
  const auto full = [](const std::string& path) -> std::optional<std::wstring> {
    auto wide = toWide(path);
    if (!wide) return std::nullopt;
    DWORD n = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::nullopt;
    std::wstring buffer(n, L'\0');
    n = ::GetFullPathNameW(wide->c_str(), n, buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return std::nullopt;
    buffer.resize(n);
    return buffer;
  };
  const auto fullA = full(a);
  const auto fullB = full(b);
  if (!fullA || !fullB) return a == b;
  return ::CompareStringOrdinal(fullA->c_str(), static_cast<int>(fullA->size()), fullB->c_str(),
                                static_cast<int>(fullB->size()), TRUE) == CSTR_EQUAL;
}

}  // namespace docbridge::platform
