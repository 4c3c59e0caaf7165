// Decides whether a link from the browser is one the host will act on. An
// Office document link has only the Office URI form:
//   <ms-word|ms-excel|ms-powerpoint>:<nft|ofe|ofv><|u| or %7cu%7c>file://...<office extension>
// (the extension in any ASCII letter case); a folder or a file to show in its
// folder is the file URL alone. Every file URL holds no "?", "#", quotation
// mark or control character, and is read once, as Windows reads it
// (file_location.h). Everything else is refused with the reason, which goes
// to the log only.
#pragma once

#include <string>
#include <string_view>

#include "errors.h"
#include "file_location.h"
#include "office_application.h"

namespace docbridge {

// What a request asks of a link: open an Office document (open-ms-link), open
// a folder (open-folder), or show a file selected in its folder
// (show-in-folder).
enum class LinkKind { office, folder, showInFolder };

struct ValidatedLink {
  // Decided by the file extension alone, not by the scheme.
  OfficeApplication officeApplication;
  // The part of the link after the argument marker, byte for byte (not
  // decoded): what Office is given.
  std::string fileUrl;
  // Where that URL leads, as Windows reads it.
  FileLocation location;
};

// Pure: reads only `url` and fixed tables. Refusals carry their code (link_refusal.h).
Result<ValidatedLink> validateMsLink(std::string_view url);

// A folder's or a file's URL (`kind` folder or showInFolder): held to the
// checks of an Office link's file URL, with the kind's own in place of the
// extension's: a folder's ends in "/", a file's ends in neither "/" nor "\".
// Returns where the URL leads. Pure, like validateMsLink.
Result<FileLocation> validateShellLink(LinkKind kind, std::string_view url);

}  // namespace docbridge
