// The Office applications the host starts, and the name under which the
// shell finds each installed program.
#pragma once

#include <array>
#include <string_view>

namespace docbridge {

// Decided by link validation from the file extension.
enum class OfficeApplication { word, excel, powerpoint };

struct OfficeExecutable {
  OfficeApplication application;
  std::string_view executable;
};

inline constexpr std::array<OfficeExecutable, 3> officeToApp = {{
    {OfficeApplication::word, "winword"},
    {OfficeApplication::excel, "excel"},
    {OfficeApplication::powerpoint, "powerpnt"},
}};

constexpr std::string_view executableName(OfficeApplication application) {
  for (const OfficeExecutable& entry : officeToApp) {
    if (entry.application == application) return entry.executable;
  }
  return {};  // not reached: the table names every application
}

}  // namespace docbridge
