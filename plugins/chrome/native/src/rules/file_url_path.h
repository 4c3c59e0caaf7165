// The Windows path a file URL names, for the shell: a folder to open or a
// file to show in its folder is handed to it as a path, never as the URL.
// Only the plain forms make one, read as Windows reads them
// (https://learn.microsoft.com/dotnet/api/system.uri.isunc: file://server/x
// is \\server\x; https://learn.microsoft.com/dotnet/api/system.uri.localpath:
// file:///C:/x is C:\x):
//   file://SERVER/SHARE/...   ->  \\SERVER\SHARE\...
//   file:///X:/...            ->  X:\...
//   file://localhost/X:/...   ->  X:\...
#pragma once

#include <string>
#include <string_view>

#include "errors.h"

namespace docbridge {

// The path of `fileUrl` (which starts with "file://"): the server as written
// (no "%" in it: escapes in a name are not decoded), the rest with its
// percent-escapes decoded as UTF-8 and "/" turned into "\". The result never
// climbs: no segment is "." or "..", made only of dots and spaces, ends in a
// dot or a space, or is empty (but the last); it holds no control character
// and none of < > : " | ? * that Windows keeps out of names
// (https://learn.microsoft.com/windows/win32/fileio/naming-a-file), the
// drive's colon aside. Refusals carry their code: no-windows-path,
// windows-path-undecodable, windows-path-character, windows-path-segment.
Result<std::string> windowsPathOfFileUrl(std::string_view fileUrl);

}  // namespace docbridge
