// Tables with one row per enumerator, kept in the enumerators' order, so a
// row is found by its index. A static_assert with inEnumOrder holds a table
// to that when either changes.
#pragma once

#include <array>
#include <cstddef>

namespace docbridge {

// Whether row i of `rows` is the one of enumerator i (its `Member`).
template <auto Member, class Row, std::size_t N>
constexpr bool inEnumOrder(const std::array<Row, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].*Member) != i) return false;
  }
  return true;
}

}  // namespace docbridge
