// Decides whether a link from the browser is an Office document link the host
// will open. Only the Office URI form is accepted:
//   <ms-word|ms-excel|ms-powerpoint>:<nft|ofe|ofv><|u| or %7cu%7c>file://...<office extension>
// and the file URL holds no quotation mark and no control character.
// Everything else is refused with the reason, which goes to the log only.
#pragma once

#include <string>
#include <string_view>

#include "errors.h"
#include "office_application.h"

namespace docbridge {

struct ValidatedLink {
  // Decided by the file extension alone, not by the scheme.
  OfficeApplication officeApplication;
  // The part of the link after the argument marker, byte for byte (not decoded).
  std::string fileUrl;
};

// Pure: reads only `url` and fixed tables. Refusals carry their code (link_refusal.h).
Result<ValidatedLink> validateMsLink(std::string_view url);

}  // namespace docbridge
