// Stands in for PowerShell in tests, on Linux and under Wine, and, built as
// docbridge-shell, for the desktop shell on Linux (platform/shell.h). It
// writes down what it was given, then behaves as asked through the
// environment:
//   DOCBRIDGE_FAKE_PS_RECORD   file to write the record to
//   DOCBRIDGE_FAKE_PS_OUTPUT   text to write to standard output and error
//   DOCBRIDGE_FAKE_PS_SLEEP_MS how long to take
//   DOCBRIDGE_FAKE_PS_EXIT     exit status
//   DOCBRIDGE_FAKE_PS_CONTROL  a file of "sleep_ms=N" / "exit=N" lines read at
//                              each start, for callers that cannot change the
//                              environment between launches (a browser); and
//                              "linger_ms=N" (POSIX only): end at once, as
//                              Start-Process does, leaving a copy of this
//                              process (the document) to run N ms more
// The record (its own path under "self", its arguments, its standard
// handles) is a series of "key <length>\n<bytes>\n" entries; see
// fake_powershell_record.h. "<record>.done" appears when it is about to exit
// (with linger_ms, when the lingering copy is).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "this_process.h"
#include "utf8_path.h"

namespace {

void entry(std::ofstream& out, const std::string& key, const std::string& value) {
  out << key << ' ' << value.size() << '\n' << value << '\n';
}

std::string env(const char* name) { return docbridge::platform::environmentVariable(name).value_or(""); }

using docbridge::pathFromUtf8;
using docbridge::utf8FromPath;

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // Listed before anything is opened here: the listing's own descriptor is
  // the only one beyond what the program was given.
  std::string open;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) open += e.path().filename().string() + " ";
#endif
  const std::string record = env("DOCBRIDGE_FAKE_PS_RECORD");
  if (!record.empty()) {
    std::ofstream out(pathFromUtf8(record), std::ios::binary);
#ifdef _WIN32
    (void)argc;
    (void)argv;
    entry(out, "commandline", utf8FromPath(GetCommandLineW()));
    wchar_t self[32768];
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, 32768);
    entry(out, "self", utf8FromPath(std::wstring(self, selfLength < 32768 ? selfLength : 0)));
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) entry(out, "arg", utf8FromPath(args[i]));
    LocalFree(args);
    for (const auto& [key, which] : {std::pair{"stdin", STD_INPUT_HANDLE}, std::pair{"stdout", STD_OUTPUT_HANDLE},
                                     std::pair{"stderr", STD_ERROR_HANDLE}}) {
      const DWORD type = GetFileType(GetStdHandle(which));
      entry(out, key, type == FILE_TYPE_CHAR ? "char" : type == FILE_TYPE_DISK ? "disk" : "other");
    }
#else
    std::error_code selfError;
    entry(out, "self", std::filesystem::read_symlink("/proc/self/exe", selfError).string());
    for (int i = 1; i < argc; ++i) entry(out, "arg", argv[i]);
    for (int fd : {0, 1, 2}) {
      std::error_code ec;
      auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
      entry(out, "fd" + std::to_string(fd), target.string());
    }
    entry(out, "open", open);
    entry(out, "session", std::to_string(getsid(0)));
    entry(out, "pid", std::to_string(getpid()));
#endif
  }

  const std::string output = env("DOCBRIDGE_FAKE_PS_OUTPUT");
  if (!output.empty()) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(("err:" + output).c_str(), stderr);
    std::fflush(stderr);
  }
  std::string sleep = env("DOCBRIDGE_FAKE_PS_SLEEP_MS");
  std::string status = env("DOCBRIDGE_FAKE_PS_EXIT");
  std::string linger;
  if (const std::string control = env("DOCBRIDGE_FAKE_PS_CONTROL"); !control.empty()) {
    std::ifstream in(pathFromUtf8(control));
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("sleep_ms=")) sleep = line.substr(9);
      if (line.starts_with("exit=")) status = line.substr(5);
      if (line.starts_with("linger_ms=")) linger = line.substr(10);
    }
  }
  if (!sleep.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(sleep)));
  const int exitStatus = status.empty() ? 0 : static_cast<int>(std::stoul(status));
#ifndef _WIN32
  if (!linger.empty()) {
    const pid_t copy = fork();
    if (copy < 0) return 1;
    if (copy > 0) return exitStatus;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(linger)));
  }
#endif
  if (!record.empty()) std::ofstream(pathFromUtf8(record + ".done")) << "done";
  return exitStatus;
}
