#include "link_refusal.h"

#include <string>

#include "error_markers.h"

namespace docbridge {

Error linkRefusalError(LinkRefusal code, std::string_view detail) {
  std::string text(linkRefusals[static_cast<std::size_t>(code)].text);
  text += detail;
  return reasonError<LinkRefusal, linkRefusalCount>(code, std::move(text));
}

std::optional<LinkRefusal> linkRefusalOf(const Error& err) { return reasonOf<LinkRefusal, linkRefusalCount>(err); }

}  // namespace docbridge
