// Starts a native-messaging host the way Chromium does on Windows, sends it
// messages and prints its replies, one body a line, then "exit N" with the
// host's exit status.
//   chromium_launch [--through-cmd] HOST MESSAGE...
// A MESSAGE is TYPE or TYPE=PAYLOAD. Windows only.
//
// What Chromium does, from its chrome/browser/extensions/api/messaging/
// launch_context_win.cc (LaunchNativeProcess, LaunchNativeExeDirectly,
// LaunchNativeHostViaCmd), native_process_launcher.cc (the arguments) and
// base/process/launch_win.cc (LaunchProcess):
// - two byte-mode named pipes \\.\pipe\chrome.nativeMessaging.{in,out}.<random>,
//   made server-side with FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
//   one instance each;
// - the command line is the host's path, the caller's origin and
//   --parent-window=<the window handle>; without a window that is 0;
// - an .exe host is started directly: the client ends are opened with
//   CreateFileW (FILE_READ_DATA|SYNCHRONIZE for its input,
//   FILE_WRITE_DATA|SYNCHRONIZE for its output), inheritable, and handed on
//   through PROC_THREAD_ATTRIBUTE_HANDLE_LIST as standard input and output;
//   standard error is the browser's own, which is null for a browser not
//   started with one (so here: none);
// - the legacy road, taken for hosts that are not .exe files and when direct
//   starts are switched off, and by older versions for every host:
//   %COMSPEC% /d /s /c ""HOST" ARGS" < \\.\pipe\in > \\.\pipe\out, with no
//   handle inherited;
// - either way the window is hidden and the current directory is the host's
//   own folder; the browser then waits for the host to connect to both pipes
//   (watching for it to end first) and reads and writes at the same time.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ascii.h"
#include "framing.h"
#include "message.h"
#include "file.h"
#include "subprocess.h"
#include "win32.h"

namespace docbridge {
namespace {

using platform::asHandle;
using platform::asNative;
using platform::File;

// The test extension's id (tests/browser/extension).
constexpr wchar_t origin[] = L"chrome-extension://mgjiadmeaaaddcgeogehjkdjapcijiac/";
// How long the host may take to connect to its pipes; Wine's first start of
// a program is slow.
constexpr DWORD connectBoundMs = 60000;

std::string lastError(const std::string& what) { return what + ": " + platform::windowsErrorText(::GetLastError()); }

// One overlapped operation on one handle, waited for in full.
class Overlapped {
 public:
  Overlapped() : event_(asNative(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) { io_.hEvent = asHandle(event_.handle()); }
  OVERLAPPED* get() {
    ::ResetEvent(io_.hEvent);
    return &io_;
  }
  HANDLE event() const { return io_.hEvent; }
  // Waits for the operation whose call returned `started`; false when it
  // failed (GetLastError says why), else `bytes` moved.
  bool finish(HANDLE file, BOOL started, DWORD& bytes) {
    if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
    return ::GetOverlappedResult(file, &io_, &bytes, TRUE) != FALSE;
  }

 private:
  File event_;
  OVERLAPPED io_{};
};

File makeServerPipe(const std::wstring& name, DWORD direction) {
  return File(asNative(::CreateNamedPipeW(name.c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                          PIPE_TYPE_BYTE, 1, 0, 0, 5000, nullptr)));
}

// The direct road: the host's standard input and output are the client ends,
// and nothing else is inherited.
bool startDirectly(const std::wstring& commandLine, const std::wstring& folder, const std::wstring& inName,
                   const std::wstring& outName, PROCESS_INFORMATION& started) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  File output(asNative(::CreateFileW(outName.c_str(), FILE_WRITE_DATA | SYNCHRONIZE, 0, &inheritable, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr)));
  File input(asNative(::CreateFileW(inName.c_str(), FILE_READ_DATA | SYNCHRONIZE, 0, &inheritable, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!output.isOpen() || !input.isOpen()) return false;
  HANDLE inherited[] = {asHandle(input.handle()), asHandle(output.handle())};

  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  const bool listed = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof inherited, nullptr, nullptr) != FALSE;
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  info.StartupInfo.wShowWindow = SW_HIDE;
  info.StartupInfo.hStdInput = inherited[0];
  info.StartupInfo.hStdOutput = inherited[1];
  info.StartupInfo.hStdError = nullptr;
  info.lpAttributeList = attributes;
  std::wstring line = commandLine;
  const bool created = listed && ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                                  EXTENDED_STARTUPINFO_PRESENT, nullptr, folder.c_str(),
                                                  &info.StartupInfo, &started) != FALSE;
  ::DeleteProcThreadAttributeList(attributes);
  return created;
}

// The legacy road: cmd.exe opens the pipes by name for the host.
bool startThroughCmd(const std::wstring& commandLine, const std::wstring& folder, const std::wstring& inName,
                     const std::wstring& outName, PROCESS_INFORMATION& started) {
  auto comspec = platform::wideEnvironmentVariable(L"COMSPEC");
  if (!comspec) {
    ::SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return false;
  }
  std::wstring line = *comspec + L" /d /s /c \"" + commandLine + L"\" < " + inName + L" > " + outName;
  STARTUPINFOW info{};
  info.cb = sizeof info;
  info.dwFlags = STARTF_USESHOWWINDOW;
  info.wShowWindow = SW_HIDE;
  return ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &info, &started) !=
         FALSE;
}

// Waits until the host has opened both pipes; false when it ended first or
// took too long.
bool waitForConnections(HANDLE process, HANDLE inPipe, HANDLE outPipe) {
  Overlapped connects[2];
  HANDLE pipes[2] = {inPipe, outPipe};
  std::vector<HANDLE> pending;
  for (int i = 0; i < 2; ++i) {
    if (::ConnectNamedPipe(pipes[i], connects[i].get())) continue;
    const DWORD error = ::GetLastError();
    if (error == ERROR_PIPE_CONNECTED) continue;
    if (error != ERROR_IO_PENDING) return false;
    pending.push_back(connects[i].event());
  }
  while (!pending.empty()) {
    std::vector<HANDLE> waited = pending;
    waited.push_back(process);
    const DWORD which =
        ::WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, connectBoundMs);
    if (which >= WAIT_OBJECT_0 + pending.size()) {
      for (HANDLE pipe : pipes) ::CancelIoEx(pipe, nullptr);
      return false;  // the host ended, or the bound passed
    }
    pending.erase(pending.begin() + which);
  }
  return true;
}

// Reads frames until the host's side of its output is gone.
std::vector<std::string> readReplies(HANDLE outPipe) {
  std::vector<std::string> bodies;
  std::string data;
  Overlapped read;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!read.finish(outPipe, ::ReadFile(outPipe, buffer, sizeof buffer, nullptr, read.get()), n) || n == 0) break;
    data.append(buffer, n);
    while (data.size() >= 4) {
      std::array<char, 4> header{};
      data.copy(header.data(), 4);
      const std::uint32_t length = decodeLength(header);
      if (data.size() - 4 < length) break;
      bodies.push_back(data.substr(4, length));
      data.erase(0, 4 + std::size_t{length});
    }
  }
  if (!data.empty()) bodies.push_back("(a broken frame of " + std::to_string(data.size()) + " bytes)");
  return bodies;
}

bool writeAll(HANDLE inPipe, const std::string& bytes) {
  Overlapped write;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 65536));
    if (!write.finish(inPipe, ::WriteFile(inPipe, bytes.data() + done, chunk, nullptr, write.get()), n)) return false;
    done += n;
  }
  return true;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "chromium_launch: %s\n", why.c_str());
  return 3;
}

int run(std::vector<std::string> args) {
  const bool throughCmd = !args.empty() && args.front() == "--through-cmd";
  if (throughCmd) args.erase(args.begin());
  if (args.empty()) {
    std::fputs("usage: chromium_launch [--through-cmd] HOST MESSAGE...\n", stderr);
    return 2;
  }
  auto host = platform::toWide(args.front());
  if (!host) return fail(host.error().text());
  std::string input;
  for (auto it = args.begin() + 1; it != args.end(); ++it) {
    const std::size_t eq = it->find('=');
    input += frame(encodeMessage(eq == std::string::npos ? Message{*it, ""}
                                                         : Message{it->substr(0, eq), it->substr(eq + 1)}));
  }

  std::random_device random;
  std::wstring token;
  for (auto bits = std::uniform_int_distribution<unsigned long long>()(random); token.empty() || bits != 0; bits /= 16) {
    token.insert(token.begin(), asciiLower(hexDigits[bits % 16]));
  }
  const std::wstring outName = std::wstring(L"\\\\.\\pipe\\chrome.nativeMessaging.out.") + token;
  const std::wstring inName = std::wstring(L"\\\\.\\pipe\\chrome.nativeMessaging.in.") + token;
  File outPipe = makeServerPipe(outName, PIPE_ACCESS_INBOUND);
  File inPipe = makeServerPipe(inName, PIPE_ACCESS_OUTBOUND);
  if (!outPipe.isOpen() || !inPipe.isOpen()) return fail(lastError("CreateNamedPipeW"));

  // base::CommandLine quotes an argument holding a space, tab, backslash or
  // double quote (base/command_line.cc, QuoteForCommandLineToArgvW): so the
  // program's full path always, these two arguments never.
  const std::wstring commandLine = L"\"" + *host + L"\" " + origin + L" --parent-window=0";
  const std::wstring folder = host->substr(0, host->find_last_of(L"\\/"));
  PROCESS_INFORMATION started{};
  if (!(throughCmd ? startThroughCmd : startDirectly)(commandLine, folder, inName, outName, started)) {
    return fail(lastError("start the host"));
  }
  ::CloseHandle(started.hThread);
  File process(asNative(started.hProcess));
  if (!waitForConnections(started.hProcess, asHandle(inPipe.handle()), asHandle(outPipe.handle()))) {
    return fail("the host did not connect to its pipes");
  }

  // Replies are read while the messages go out, as a browser does: a host
  // that answers before it has read everything never blocks on a full pipe.
  std::vector<std::string> replies;
  std::thread reader([&] { replies = readReplies(asHandle(outPipe.handle())); });
  const bool written = writeAll(asHandle(inPipe.handle()), input);
  inPipe.close();  // the end of the host's input, as when the port closes
  reader.join();
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);

  for (const std::string& reply : replies) std::printf("%s\n", reply.c_str());
  std::printf("exit %lu\n", status);
  if (!written) std::fputs("chromium_launch: the host stopped reading before all was written\n", stderr);
  return 0;
}

}  // namespace
}  // namespace docbridge

int main(int argc, char** argv) {
  auto args = docbridge::platform::commandLineArguments(argc, argv);
  if (!args) {
    std::fprintf(stderr, "chromium_launch: %s\n", args.error().text().c_str());
    return 2;
  }
  return docbridge::run(*args);
}
