#include "refusal.h"

#include <array>
#include <utility>

namespace docbridge {
namespace {

// One distinguished error per reason, with no text of its own: wrapped as the
// cause of a refusal, it leaves the refusal's text as it is and lets isError
// find the reason.
const Error& marker(Refusal why) {
  static const auto markers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Error, refusalCount>{((void)I, Error::make(""))...};
  }(std::make_index_sequence<refusalCount>{});
  return markers[static_cast<std::size_t>(why)];
}

}  // namespace

Error refusalError(Refusal why, std::string text) { return Error::wrap(text, marker(why)); }

std::optional<Refusal> refusalOf(const Error& err) {
  for (std::size_t i = 0; i < refusalCount; ++i) {
    const auto why = static_cast<Refusal>(i);
    if (isError(err, marker(why))) return why;
  }
  return std::nullopt;
}

}  // namespace docbridge
