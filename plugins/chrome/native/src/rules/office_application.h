// The Office applications the host starts, and the name under which the
// shell finds each installed program.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "enum_table.h"

namespace docbridge {

// Decided by link validation from the file extension.
enum class OfficeApplication { word, excel, powerpoint };
// How many there are: one past the last enumerator.
inline constexpr std::size_t officeApplicationCount = enumCount<OfficeApplication>;

struct OfficeExecutable {
  OfficeApplication application;
  std::string_view executable;
};

// Each application's executable: one row per application, in the order of
// the enumerators, so a row is found by its index; the checks below hold it
// to that when either changes.
inline constexpr auto officeExecutables = std::to_array<OfficeExecutable>({
    {OfficeApplication::word, "winword"},
    {OfficeApplication::excel, "excel"},
    {OfficeApplication::powerpoint, "powerpnt"},
});
static_assert(officeExecutables.size() == officeApplicationCount,
              "officeExecutables has one row per OfficeApplication");
static_assert(inEnumOrder<&OfficeExecutable::application>(officeExecutables),
              "officeExecutables' rows are in the order of OfficeApplication");

constexpr std::string_view executableName(OfficeApplication application) {
  return officeExecutables[static_cast<std::size_t>(application)].executable;
}

// The application's word where the host names it to the extension.
constexpr std::string_view applicationName(OfficeApplication application) {
  switch (application) {
    case OfficeApplication::word: return "word";
    case OfficeApplication::excel: return "excel";
    case OfficeApplication::powerpoint: return "powerpoint";
  }
  return "";
}

// A row of `officeExtensions` (office_extensions.h, generated from
// office_extensions.json): a file extension and the application it opens in.
struct OfficeExtension {
  std::string_view extension;
  OfficeApplication application;
};

}  // namespace docbridge
