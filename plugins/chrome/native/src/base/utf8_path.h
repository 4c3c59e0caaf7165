// Paths and UTF-8 text, the one place they meet: every text in this code is
// UTF-8, while std::filesystem::path speaks the system's own encoding (UTF-16
// on Windows).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace docbridge {

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace docbridge
