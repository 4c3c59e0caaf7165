// The manifest that tells a browser where the host is and which extensions
// may talk to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace docbridge {

inline constexpr std::string_view hostName = "com.zelvora.docbridge";
inline constexpr std::string_view hostDescription = "Zelvora DocBridge: opens Office document links in the desktop applications";

// Chromium, Chrome and Edge list "allowed_origins"; Firefox lists
// "allowed_extensions".
enum class ManifestKind { chromium, firefox };

// Lower-case letters, digits, "_" and "." with no leading, trailing or
// doubled dot: what browsers accept as a host name.
Status checkHostName(std::string_view name);
// 32 letters from a to p.
Status checkChromiumExtensionId(std::string_view id);
// "chrome-extension://ID/": how a Chromium browser names the extension that
// starts a host (its first argument) and how a manifest lists one in
// "allowed_origins".
// https://developer.chrome.com/docs/extensions/develop/concepts/native-messaging#native-messaging-host
std::string chromeExtensionOrigin(std::string_view id);
// The id such an origin names (checkChromiumExtensionId, trailing slash
// required); nothing for any other text.
std::optional<std::string> chromeExtensionIdOf(std::string_view origin);
// "name@domain" or a braced GUID.
Status checkFirefoxExtensionId(std::string_view id);
// Every id of each list by the rule for its browsers.
Status checkExtensionIds(const std::vector<std::string>& chromiumIds, const std::vector<std::string>& firefoxIds);

// The manifest's file name beside the host on Windows: Chromium browsers and
// Firefox want different members, so one file each.
std::string manifestFileName(ManifestKind kind, std::string_view name);

std::string hostManifest(ManifestKind kind, std::string_view name, std::string_view hostPath,
                         const std::vector<std::string>& extensionIds);

// A manifest this installer wrote (for `name`): JSON with that "name".
bool isOurManifest(std::string_view text, std::string_view name);

}  // namespace docbridge
