// The system's handle to an open file, pipe or process, as a plain number:
// what the platform headers hand around and what win32.h turns back into a HANDLE.
#pragma once

#include <cstdint>

namespace docbridge::platform {

// A file descriptor on POSIX, a HANDLE on Windows.
using NativeHandle = std::intptr_t;

// -1 on both systems (INVALID_HANDLE_VALUE on Windows).
constexpr NativeHandle invalidHandle = -1;

}  // namespace docbridge::platform
