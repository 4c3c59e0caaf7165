#include <windows.h>

#include "this_process.h"
#include "win32.h"

namespace docbridge::platform {

NativeHandle standardInput() { return asNative(::GetStdHandle(STD_INPUT_HANDLE)); }

NativeHandle standardOutput() { return asNative(::GetStdHandle(STD_OUTPUT_HANDLE)); }

NativeHandle standardError() { return asNative(::GetStdHandle(STD_ERROR_HANDLE)); }

std::optional<std::string> environmentVariable(const char* name) {
  auto wideName = toWide(name);
  if (!wideName) return std::nullopt;
  auto value = wideEnvironmentVariable(wideName->c_str());
  if (!value) return std::nullopt;
  auto utf8 = fromWide(*value);
  if (!utf8) return std::nullopt;
  return *utf8;
}

std::uint32_t currentProcessId() { return ::GetCurrentProcessId(); }

void prepareProcess() {
  // Keep a crash from stopping on an error dialog nobody can see.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

void exitProcess(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace docbridge::platform
