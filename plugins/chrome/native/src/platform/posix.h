// Shared by the POSIX implementations, as win32.h is by the Windows ones.
#pragma once

#include <cstring>
#include <string>

namespace docbridge::platform {

// The system's text for an errno value.
inline std::string systemText(int err) { return std::strerror(err); }

}  // namespace docbridge::platform
