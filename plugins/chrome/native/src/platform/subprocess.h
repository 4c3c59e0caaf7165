// Starting programs with exactly the standard handles we choose, and waiting
// for them. Nothing else the host has open reaches a started program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file.h"

namespace docbridge::platform {

struct Pipe {
  File read;
  File write;
};
// Both ends are non-inheritable; startProcess hands on only what it is given.
Result<Pipe> makePipe();

Result<File> openNullDevice();

struct StartRequest {
  std::string program;                 // full path of the executable
  std::vector<std::string> arguments;  // after the program name
  // The program's standard handles. One that is missing (invalidHandle; on
  // Windows also the null handle GetStdHandle gives for none) or, on POSIX,
  // a closed descriptor reaches the program as the null device, the same on
  // every system: a program never starts without one.
  NativeHandle input = invalidHandle;
  NativeHandle output = invalidHandle;
  NativeHandle error = invalidHandle;
  std::optional<std::string> workingDirectory;  // the caller's when empty
  // Keeps running on its own: a new session on POSIX; on Windows a process
  // group of its own, out of the job the caller may run in.
  bool detached = false;
};

class Process {
 public:
  Process() = default;
  Process(NativeHandle handle, std::uint32_t id) : handle_(handle), id_(id) {}
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Lets go of the process without stopping it.
  ~Process();

  std::uint32_t id() const { return id_; }
  // Waits for the end; the 32-bit exit code.
  Result<std::uint32_t> wait();
  // Waits at most `limit` for the end: its exit code when it came (then, as
  // after wait(), the process is gone and nothing more can be asked of it),
  // nullopt when the limit passed first (the process goes on, still ours).
  Result<std::optional<std::uint32_t>> exitCodeWithin(std::chrono::milliseconds limit);
  // Ends the process at once, unasked (SIGKILL on POSIX, TerminateProcess on
  // Windows); wait() then collects it. A process that has already ended but
  // was not waited for is left as it is.
  Status terminate();

 private:
  // Closes the process handle on Windows; on POSIX lists a child not yet
  // waited for, to be collected once it has ended (no zombies pile up).
  void closeHandle();

  NativeHandle handle_ = invalidHandle;  // a process handle on Windows, the pid on POSIX
  std::uint32_t id_ = 0;
};

Result<Process> startProcess(const StartRequest& request);

// Everything a started program writes to `output` until it ends, or nothing
// when it has not ended within `limit`: it is then ended (terminate) and
// collected. Read and waited for on the calling thread, so nothing of it is
// left behind. For a program whose whole answer is wanted within a bound (a
// host asked a test message, a PowerShell probe). Written once for both
// systems, in subprocess.cc.
std::optional<std::string> outputWithin(File output, Process process, std::chrono::milliseconds limit);

// Looks `name` up in the directories of PATH only (with the executable
// extensions on Windows); never in the current or the caller's own folder.
Result<std::string> findInPath(std::string_view name);

// The program's arguments after its name, in UTF-8 (on Windows read from
// the wide command line, not the ANSI argv). An argument that is not valid
// UTF-16 (a lone surrogate) is an error naming its place, never dropped:
// dropping one would shift every argument after it.
Result<std::vector<std::string>> commandLineArguments(int argc, char** argv);
#ifdef _WIN32
// The arguments of a whole Windows command line (program name first), read
// as CommandLineToArgvW reads it; the same errors.
Result<std::vector<std::string>> argumentsOfCommandLine(const std::wstring& commandLine);
#endif

// The full path of the running program.
Result<std::string> currentExecutablePath();
// The program `name` (with ".exe" on Windows) in the running program's folder.
// Written once for both systems, in subprocess.cc.
Result<std::string> programBesideThisOne(std::string_view name);

}  // namespace docbridge::platform
