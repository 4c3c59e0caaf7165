// Programs are started with CreateProcessW by full path, with an explicit
// list of the handles they inherit (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), so no
// other handle of the host, above all the pipe to the browser, can leak.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "ascii.h"
#include "subprocess.h"
#include "win32.h"
#include "windows_command_line.h"
#include "windows_path.h"

namespace docbridge::platform {
namespace {

Error lastError(const std::string& what) { return Error::make(what + ": " + windowsErrorText(::GetLastError())); }

std::vector<std::wstring> split(std::wstring_view list) {
  std::vector<std::wstring> parts;
  while (true) {
    std::size_t semicolon = list.find(L';');
    std::wstring part(list.substr(0, semicolon));
    part.erase(std::remove(part.begin(), part.end(), L'"'), part.end());
    if (!part.empty()) parts.push_back(part);
    if (semicolon == std::wstring_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
  return parts;
}

HANDLE openNul(BOOL inheritable) {
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, inheritable};
  return ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An inheritable duplicate (or the null device), closed when the start is over.
struct InheritableCopy {
  HANDLE handle = nullptr;
  ~InheritableCopy() {
    if (handle != nullptr) ::CloseHandle(handle);
  }
};

}  // namespace

Result<Pipe> makePipe() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return fail(lastError("pipe"));
  return Pipe{File(asNative(readEnd)), File(asNative(writeEnd))};
}

Result<File> openNullDevice() {
  HANDLE h = openNul(FALSE);
  if (h == INVALID_HANDLE_VALUE) return fail(lastError("open NUL"));
  return File(asNative(h));
}

void Process::closeHandle() {
  if (handle_ != invalidHandle) ::CloseHandle(asHandle(std::exchange(handle_, invalidHandle)));
}

Result<std::uint32_t> Process::wait() {
  if (handle_ == invalidHandle) return fail("wait: no process");
  if (::WaitForSingleObject(asHandle(handle_), INFINITE) != WAIT_OBJECT_0) return fail(lastError("wait"));
  DWORD code = 0;
  if (!::GetExitCodeProcess(asHandle(handle_), &code)) return fail(lastError("wait"));
  return static_cast<std::uint32_t>(code);
}

Result<std::optional<std::uint32_t>> Process::exitCodeWithin(std::chrono::milliseconds limit) {
  if (handle_ == invalidHandle) return fail("wait: no process");
  const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INFINITE - 1);
  const DWORD waited = ::WaitForSingleObject(asHandle(handle_), static_cast<DWORD>(milliseconds));
  if (waited == WAIT_TIMEOUT) return std::optional<std::uint32_t>{};
  if (waited != WAIT_OBJECT_0) return fail(lastError("wait"));
  DWORD code = 0;
  if (!::GetExitCodeProcess(asHandle(handle_), &code)) return fail(lastError("wait"));
  return std::optional(static_cast<std::uint32_t>(code));
}

// https://learn.microsoft.com/en-us/windows/win32/api/processthreadsapi/nf-processthreadsapi-terminateprocess:
// asynchronous; wait() on the handle then tells when the process is gone.
Status Process::terminate() {
  if (handle_ == invalidHandle) return fail("kill: no process");
  if (!::TerminateProcess(asHandle(handle_), 1)) return fail(lastError("kill"));
  return {};
}

Result<Process> startProcess(const StartRequest& request) {
  const std::string what = "start " + request.program;
  const std::wstring program = TRY(toWide(request.program, what));
  std::wstring commandLine = TRY(toWide(windowsCommandLine(request.program, request.arguments), what));
  std::optional<std::wstring> directory;
  if (request.workingDirectory) directory = TRY(toWide(*request.workingDirectory, what));

  // The handle list may name a handle once only; input, output and error
  // are often the same file.
  std::array<InheritableCopy, 3> copies;
  std::array<HANDLE, 3> standard{};
  std::vector<HANDLE> inherited;
  const std::array<NativeHandle, 3> sources{request.input, request.output, request.error};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    auto same = std::find(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(i), sources[i]);
    if (same != sources.begin() + static_cast<std::ptrdiff_t>(i)) {
      standard[i] = standard[static_cast<std::size_t>(same - sources.begin())];
      continue;
    }
    // A host started without a standard error (GetStdHandle gives null) has
    // none to pass on: the program gets the null device in its place.
    if (sources[i] == 0 || sources[i] == invalidHandle) {
      copies[i].handle = openNul(TRUE);
      if (copies[i].handle == INVALID_HANDLE_VALUE) {
        copies[i].handle = nullptr;
        return fail(lastError(what + ": open NUL"));
      }
    } else if (!::DuplicateHandle(::GetCurrentProcess(), asHandle(sources[i]), ::GetCurrentProcess(),
                                  &copies[i].handle, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
      return fail(lastError(what));
    }
    standard[i] = copies[i].handle;
    inherited.push_back(copies[i].handle);
  }

  const bool inherits = !inherited.empty();
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto storage = std::make_unique<unsigned char[]>(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return fail(lastError(what));
  struct ListCleanup {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListCleanup() { ::DeleteProcThreadAttributeList(list); }
  } cleanup{attributes};
  if (inherits && !::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                               inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    return fail(lastError(what));
  }

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof(info);
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = standard[0];
  info.StartupInfo.hStdOutput = standard[1];
  info.StartupInfo.hStdError = standard[2];
  info.lpAttributeList = attributes;

  // Only says that the startup information carries the handle list. The
  // program gets the system's default error mode, not the one this process
  // set for itself.
  DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_DEFAULT_ERROR_MODE;
  if (request.detached) flags |= CREATE_BREAKAWAY_FROM_JOB | CREATE_NEW_PROCESS_GROUP;

  PROCESS_INFORMATION started{};
  const auto create = [&](DWORD creationFlags) {
    return ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, inherits ? TRUE : FALSE,
                            creationFlags, nullptr, directory ? directory->c_str() : nullptr, &info.StartupInfo,
                            &started);
  };
  bool created = create(flags);
  // A job that does not allow breakaway refuses the flag outright; started
  // inside that job the program still runs, only not past the job's end.
  if (!created && (flags & CREATE_BREAKAWAY_FROM_JOB) != 0 && ::GetLastError() == ERROR_ACCESS_DENIED) {
    created = create(flags & ~static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB));
  }
  if (!created) return fail(lastError(what));
  ::CloseHandle(started.hThread);
  return Process(asNative(started.hProcess), started.dwProcessId);
}

Result<std::string> findInPath(std::string_view name) {
  auto wideName = toWide(name);
  if (!wideName || wideName->empty() || wideName->find_first_of(L"\\/:") != std::wstring::npos) {
    return fail("look up " + std::string(name) + ": not a bare program name");
  }
  // Only real executables: CreateProcessW would run a .bat or .cmd through
  // cmd.exe, which reads the command line by rules of its own. .com and .exe
  // always count, whatever PATHEXT says, as they do for CreateProcessW; in
  // the order PATHEXT gives them when it names them.
  std::vector<std::wstring> candidates = split(wideEnvironmentVariable(L"PATHEXT").value_or(L""));
  candidates.insert(candidates.end(), {L".com", L".exe"});
  std::vector<std::wstring> extensions;
  for (const std::wstring& ext : candidates) {
    std::wstring l = asciiLowered(ext);
    if ((l == L".com" || l == L".exe") && std::find(extensions.begin(), extensions.end(), l) == extensions.end()) {
      extensions.push_back(l);
    }
  }
  for (const std::wstring& dir : split(wideEnvironmentVariable(L"PATH").value_or(L""))) {
    if (!isAbsoluteWindowsPath(std::wstring_view(dir))) continue;  // never the current directory
    std::wstring base = dir;
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    base += *wideName;
    for (const std::wstring& ext : extensions) {
      std::wstring candidate = base + ext;
      DWORD attributes = ::GetFileAttributesW(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        auto utf8 = fromWide(candidate);
        if (utf8) return *utf8;
      }
    }
  }
  return fail("exec: \"" + std::string(name) + "\": executable file not found in %PATH%");
}

Result<std::vector<std::string>> argumentsOfCommandLine(const std::wstring& commandLine) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(commandLine.c_str(), &count);
  if (wide == nullptr) return fail(lastError("CommandLineToArgvW"));
  std::vector<std::string> args;
  Status decoded;
  for (int i = 0; i < count && decoded; ++i) {
    if (auto utf8 = fromWide(wide[i])) {
      args.push_back(std::move(*utf8));
    } else {
      decoded = fail("argument " + std::to_string(i) + " is not valid UTF-16 (it holds a lone surrogate)");
    }
  }
  ::LocalFree(wide);
  if (!decoded) return fail(decoded.error());
  return args;
}

Result<std::vector<std::string>> commandLineArguments(int, char**) {
  auto args = TRY(argumentsOfCommandLine(::GetCommandLineW()));
  if (!args.empty()) args.erase(args.begin());  // the program's own name
  return args;
}

Result<std::string> currentExecutablePath() {
  std::wstring buffer(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return fail(lastError("GetModuleFileNameW"));
  buffer.resize(n);
  return fromWide(buffer);
}

}  // namespace docbridge::platform
