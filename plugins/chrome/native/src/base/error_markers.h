// Errors that carry one enumerator of a reason enum beside their text: one
// distinguished error per enumerator, with no text of its own, is wrapped as
// the cause, so the text stays as given and isError finds the reason through
// any further wrapping.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "errors.h"

namespace docbridge {

// `Count` is one past the last enumerator of `Reason`.
template <class Reason, std::size_t Count>
const Error& reasonMarker(Reason why) {
  static const auto markers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Error, Count>{((void)I, Error::make(""))...};
  }(std::make_index_sequence<Count>{});
  return markers[static_cast<std::size_t>(why)];
}

// An error with `text` that carries `why`.
template <class Reason, std::size_t Count>
Error reasonError(Reason why, std::string text) {
  return Error::wrap(text, reasonMarker<Reason, Count>(why));
}

// The reason an error carries anywhere in its chain of causes, if any.
template <class Reason, std::size_t Count>
std::optional<Reason> reasonOf(const Error& err) {
  for (std::size_t i = 0; i < Count; ++i) {
    const auto why = static_cast<Reason>(i);
    if (isError(err, reasonMarker<Reason, Count>(why))) return why;
  }
  return std::nullopt;
}

}  // namespace docbridge
