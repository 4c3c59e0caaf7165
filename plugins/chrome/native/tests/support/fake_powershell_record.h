// Reads what the stand-in PowerShell wrote down, and puts it where the host
// looks: on PATH on Linux; under Wine where Windows PowerShell lives, with
// PATH holding only a folder of planted programs that must never run.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "subprocess.h"
#include "support/scratch_dir.h"
#include "support/wine_stand_ins.h"
#include "utf8_path.h"

namespace docbridge::test_support {

struct FakePowerShellRecord {
  std::vector<std::string> args;
  std::map<std::string, std::string> values;  // every other key, last one wins
  bool present = false;
};

inline FakePowerShellRecord readFakePowerShellRecord(const std::filesystem::path& file) {
  FakePowerShellRecord record;
  std::ifstream in(file, std::ios::binary);
  if (!in) return record;
  record.present = true;
  std::string key;
  std::size_t length = 0;
  while (in >> key >> length) {
    in.get();  // the line feed after the length
    std::string value(length, '\0');
    in.read(value.data(), static_cast<std::streamsize>(length));
    in.get();
    if (key == "arg") {
      record.args.push_back(value);
    } else {
      record.values[key] = value;
    }
  }
  return record;
}

// Waits (up to a generous bound) for the stand-in to have finished.
inline bool waitForFile(const std::filesystem::path& file, std::chrono::seconds bound = std::chrono::seconds(30)) {
  auto until = std::chrono::steady_clock::now() + bound;
  std::error_code ec;
  while (!std::filesystem::exists(file, ec)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The folder with the stand-in "powershell", built beside the tests.
inline std::filesystem::path fakePowerShellDir() {
  auto self = platform::currentExecutablePath();
  return pathFromUtf8(*self).parent_path() / "fake-bin";
}

// The stand-in itself, to start directly.
inline std::string standInPath() {
#ifdef _WIN32
  return utf8FromPath(standInProgram());
#else
  return utf8FromPath(fakePowerShellDir() / "powershell");
#endif
}

// The path the launch must have run: the system's PowerShell under Wine, the
// stand-in on PATH on Linux.
inline std::string expectedPowerShell() {
#ifdef _WIN32
  return systemPowerShell();
#else
  return utf8FromPath(fakePowerShellDir() / "powershell");
#endif
}

// What -FilePath must name for Word: the registered stand-in under Wine, the
// bare name on Linux.
inline std::string expectedWord() {
#ifdef _WIN32
  return standInOffice("WINWORD.EXE");
#else
  return "winword";
#endif
}

// The record goes to `record`. On Linux PATH holds only the stand-in's
// folder; under Wine it holds only `<record's folder>/planted`, with copies
// of the stand-in named powershell.exe and winword.exe (which would write the
// record with their own path as "self") and a winword.cmd that would leave
// plantedScriptRan.
class FakePowerShell {
 public:
  explicit FakePowerShell(const std::filesystem::path& record)
      : restore_{"PATH", "DOCBRIDGE_FAKE_PS_RECORD", "DOCBRIDGE_FAKE_PS_OUTPUT", "DOCBRIDGE_FAKE_PS_SLEEP_MS",
                 "DOCBRIDGE_FAKE_PS_EXIT"},
        record_(record) {
#ifdef _WIN32
    installStandIns();
    const auto planted = record.parent_path() / "planted";
    std::filesystem::create_directories(planted);
    for (const char* name : {"powershell.exe", "winword.exe"}) {
      std::filesystem::copy_file(standInProgram(), planted / name, std::filesystem::copy_options::overwrite_existing);
    }
    std::ofstream(planted / "winword.cmd") << "@echo ran > \"" << utf8FromPath(plantedScriptRan()) << "\"\r\n";
    setEnv("PATH", utf8FromPath(planted));
#else
    setEnv("PATH", utf8FromPath(fakePowerShellDir()));
#endif
    setEnv("DOCBRIDGE_FAKE_PS_RECORD", utf8FromPath(record));
  }
  std::filesystem::path plantedScriptRan() const { return std::filesystem::path(record_) += ".planted"; }
  void output(const std::string& text) { setEnv("DOCBRIDGE_FAKE_PS_OUTPUT", text); }
  void sleepMs(int ms) { setEnv("DOCBRIDGE_FAKE_PS_SLEEP_MS", std::to_string(ms)); }
  void exitWith(int status) { setEnv("DOCBRIDGE_FAKE_PS_EXIT", std::to_string(status)); }
  void removeFromPath(const std::filesystem::path& elsewhere) { setEnv("PATH", utf8FromPath(elsewhere)); }

  FakePowerShellRecord record() const { return readFakePowerShellRecord(record_); }
  bool waitUntilDone() const { return waitForFile(std::filesystem::path(record_) += ".done"); }

 private:
  ScopedProcessState restore_;
  std::filesystem::path record_;
};

}  // namespace docbridge::test_support
