

#include "paths.h"
#include "posix.h"

namespace docbridge::platform {

bool sameFilePath(const std::string& a, const std::string& b) { return a == b; }

}  // namespace docbridge::platform
