// The running process: the standard handles it was started with, its
// environment, its id, the settings made before anything else, and its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "native_handle.h"

namespace docbridge::platform {

// The three standard handles as the process received them (not owned).
// One the process was started without is the null device to a program it
// starts (StartRequest). On POSIX prepareProcess also puts the null device in
// its place, so that no file opened later takes its number; on Windows it
// stays the null handle, which no later handle can become.
NativeHandle standardInput();
NativeHandle standardOutput();
NativeHandle standardError();

// Empty optional when the variable is unset.
std::optional<std::string> environmentVariable(const char* name);

std::uint32_t currentProcessId();

// Process-wide settings made once before anything else (on POSIX: a write to
// a closed pipe becomes an error instead of a signal, and a closed standard
// descriptor the null device).
void prepareProcess();
[[noreturn]] void exitProcess(int status);

}  // namespace docbridge::platform
