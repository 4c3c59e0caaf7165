// The URL security zone Windows maps a URL to: the mapping administrators
// manage with the Site to Zone Assignment List and the intranet settings.
// Windows only (url_zone_windows.cc); other systems have no zones.
#pragma once

#include <string>

#include "errors.h"

namespace docbridge::platform {

// URLZONE_LOCAL_MACHINE 0, URLZONE_INTRANET 1, URLZONE_TRUSTED 2,
// URLZONE_INTERNET 3, URLZONE_UNTRUSTED 4.
enum class UrlZone : unsigned long { localMachine = 0, intranet = 1, trusted = 2, internet = 3, untrusted = 4 };

// IInternetSecurityManager::MapUrlToZone for `url` (UTF-8); a zone outside
// the five above is returned as its number all the same.
Result<unsigned long> mapUrlToZone(const std::string& url);

}  // namespace docbridge::platform
