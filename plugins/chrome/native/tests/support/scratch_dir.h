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

#include "this_process.h"
#include "utf8_path.h"

namespace docbridge::test_support {

inline std::filesystem::path makeScratchDir() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("docbridge-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Values are UTF-8; nothing unsets the variable.
inline void setEnv(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  const std::wstring wideName = pathFromUtf8(name).wstring();
  SetEnvironmentVariableW(wideName.c_str(), value ? pathFromUtf8(*value).wstring().c_str() : nullptr);
#else
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
#endif
}

inline std::optional<std::string> getEnv(const char* name) { return platform::environmentVariable(name); }

// The whole file, or "" when it cannot be read.
inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fixture with a fresh scratch folder per test, removed afterwards.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = makeScratchDir(); }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
};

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
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace docbridge::test_support
