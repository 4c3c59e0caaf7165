// Shared by the POSIX implementations, as win32.h is by the Windows ones.
#pragma once

#include <cstring>
#include <string>

#include "errors.h"
#include "native_handle.h"

namespace docbridge::platform {

// The system's text for an errno value.
inline std::string systemText(int err) { return std::strerror(err); }

// "<op> <path>: <the system's text for err>".
inline Error systemError(const char* op, const std::string& path, int err) {
  return Error::make(std::string(op) + " " + path + ": " + systemText(err));
}

inline int fd(NativeHandle h) { return static_cast<int>(h); }

}  // namespace docbridge::platform
