// The local wall-clock time, as the log stamps it.
#pragma once

namespace docbridge::platform {

struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime localTimeNow();

}  // namespace docbridge::platform
