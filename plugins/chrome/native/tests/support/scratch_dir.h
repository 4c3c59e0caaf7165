// A fresh folder per test, removed afterwards; and environment and current
// directory changes undone when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace docbridge::testing {

inline std::filesystem::path makeScratchDir() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("docbridge-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline void setEnv(const char* name, const std::optional<std::u8string>& value) {
#ifdef _WIN32
  std::wstring wname(name, name + std::char_traits<char>::length(name));
  if (value) {
    std::filesystem::path p(*value);  // UTF-8 to UTF-16
    SetEnvironmentVariableW(wname.c_str(), p.wstring().c_str());
  } else {
    SetEnvironmentVariableW(wname.c_str(), nullptr);
  }
#else
  if (value) {
    setenv(name, reinterpret_cast<const char*>(value->c_str()), 1);
  } else {
    unsetenv(name);
  }
#endif
}

inline std::optional<std::u8string> getEnv(const char* name) {
#ifdef _WIN32
  std::wstring wname(name, name + std::char_traits<char>::length(name));
  wchar_t buffer[32768];
  DWORD n = GetEnvironmentVariableW(wname.c_str(), buffer, 32768);
  if (n == 0) return std::nullopt;
  return std::filesystem::path(std::wstring(buffer, n)).u8string();
#else
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::u8string(reinterpret_cast<const char8_t*>(v));
#endif
}

// The whole file, or "" when it cannot be read.
inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string utf8(const std::filesystem::path& p) {
  auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Restores the named variables and the current directory on destruction.
class ScopedProcessState {
 public:
  explicit ScopedProcessState(std::initializer_list<const char*> names) : cwd_(std::filesystem::current_path()) {
    for (const char* name : names) saved_.push_back({name, getEnv(name)});
  }
  ~ScopedProcessState() {
    std::filesystem::current_path(cwd_);
    for (auto& [name, value] : saved_) setEnv(name, value);
  }

 private:
  std::filesystem::path cwd_;
  std::vector<std::pair<const char*, std::optional<std::u8string>>> saved_;
};

}  // namespace docbridge::testing
