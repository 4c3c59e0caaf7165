// Why the installer refused a request, apart from the words: the library
// says what is wrong in its own terms, and the program that took the request
// adds its own flag names (zelvora-docbridge-install's --force, --system,
// --dir), so renaming a flag touches that program alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "enum_table.h"
#include "errors.h"

namespace docbridge {

enum class Refusal {
  noIds,                   // neither extension ids nor add-on ids given
  missingExtensionIds,     // a Chromium browser asked for without extension ids
  missingAddonIds,         // a Firefox browser asked for without add-on ids
  mixedKindsInOneFolder,   // one folder named for the manifest, browsers of both kinds asked for
  foreignManifest,         // a file where a manifest goes that this installer did not write (or cannot read)
  machineWideHostExposed,  // a host for every user in a folder that ordinary users could change
};
// How many there are: one past the last enumerator.
inline constexpr std::size_t refusalCount = enumCount<Refusal>;

// An error with `text` that carries `why` (the text stays as given).
Error refusalError(Refusal why, std::string text);
// The reason an error carries anywhere in its chain of causes, if any.
std::optional<Refusal> refusalOf(const Error& err);

}  // namespace docbridge
