#include <windows.h>

#include "local_time.h"
#include "win32.h"

namespace docbridge::platform {

LocalTime localTimeNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace docbridge::platform
