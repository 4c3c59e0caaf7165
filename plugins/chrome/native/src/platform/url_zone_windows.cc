#include "url_zone.h"

#include <urlmon.h>

#include "win32.h"

namespace docbridge::platform {

// The default security manager, as Microsoft's example creates it
// (https://learn.microsoft.com/en-us/previous-versions/windows/internet-explorer/ie-developer/platform-apis/ms537133(v=vs.85)):
// CoInternetCreateSecurityManager with no service provider, then
// MapUrlToZone with no flags, so the user's and the administrator's zone
// mappings apply. COM is started for the call only: the host asks at most
// once per message and nothing else of it uses COM.
Result<unsigned long> mapUrlToZone(const std::string& url) {
  const std::wstring wide = TRY(toWide(url, "zone of " + url));
  const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(started)) return fail("cannot start COM to ask the zone of " + url);
  Result<unsigned long> zone = fail("cannot create the security manager to ask the zone of " + url);
  IInternetSecurityManager* manager = nullptr;
  if (SUCCEEDED(CoInternetCreateSecurityManager(nullptr, &manager, 0)) && manager != nullptr) {
    DWORD mapped = 0;
    if (SUCCEEDED(manager->MapUrlToZone(wide.c_str(), &mapped, 0))) {
      zone = static_cast<unsigned long>(mapped);
    } else {
      zone = fail("the security manager maps no zone for " + url);
    }
    manager->Release();
  }
  CoUninitialize();
  return zone;
}

}  // namespace docbridge::platform
