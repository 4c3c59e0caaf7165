// Tables with one row per enumerator, kept in the enumerators' order, so a
// row is found by its index. enumCount is how many enumerators an enum has,
// read from the enum itself; a static_assert with enumCount and inEnumOrder
// holds a table to the enum when either changes, an enumerator added after
// the last one included.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace docbridge {
namespace enum_detail {

// GCC and Clang name a template's value argument in __PRETTY_FUNCTION__:
// an enumerator by its name ("[with auto V = docbridge::Browser::chrome]"),
// any other value of the enum as a cast ("[V = (docbridge::Browser)10]").
template <auto V>
constexpr bool isEnumerator() {
  return !std::string_view(__PRETTY_FUNCTION__).contains("= (");
}

// Enumerators are counted up to this many values.
inline constexpr std::size_t countLimit = 256;

template <class E, std::size_t... I>
constexpr std::size_t leadingEnumerators(std::index_sequence<I...>) {
  constexpr bool named[] = {isEnumerator<static_cast<E>(I)>()...};
  std::size_t n = 0;
  while (n < sizeof...(I) && named[n]) ++n;
  return n;
}

}  // namespace enum_detail

// How many enumerators E has, numbered from 0 without a gap as the tables
// need them. Scoped enums only, whose every value below countLimit is a
// value of the enum.
template <class E>
  requires std::is_scoped_enum_v<E>
inline constexpr std::size_t enumCount = enum_detail::leadingEnumerators<E>(
    std::make_index_sequence<enum_detail::countLimit>{});

// Whether row i of `rows` is the one of enumerator i (its `Member`).
template <auto Member, class Row, std::size_t N>
constexpr bool inEnumOrder(const std::array<Row, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].*Member) != i) return false;
  }
  return true;
}

namespace enum_detail {
enum class Probe { first, second, third };
static_assert(enumCount<Probe> == 3, "enumCount reads the enumerators from the compiler's names");
enum class Gap { first, third = 2 };
static_assert(enumCount<Gap> == 1, "enumCount stops at the first number that names no enumerator");
}  // namespace enum_detail

}  // namespace docbridge
