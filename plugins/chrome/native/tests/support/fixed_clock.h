// One fixed moment for logger tests: 5 March 2020, 14:07:09.
#pragma once

#include <string>

#include "local_time.h"

namespace docbridge::test_support {

inline platform::LocalTime fixedTime() { return {2020, 3, 5, 14, 7, 9}; }

// The head of a line logged at fixedTime() by a logger with prefix "[1]".
inline const std::string fixedStamp = "[1]2020/03/05 14:07:09 ";

}  // namespace docbridge::test_support
