# Writes OUTPUT, a C++ header with the table `officeExtensions`, from the
# Office extensions data file (src/rules/office_extensions.json): read at
# configure time, and configure runs again when the file changes. The file is
# checked here, so a bad row stops the configure rather than reaching the host.
function(docbridge_generate_office_extensions data output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data})
  file(READ ${data} json)
  string(JSON count LENGTH "${json}" applications)
  set(rows "")
  set(seen "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON application GET "${json}" applications ${i} application)
    if(NOT application MATCHES "^(word|excel|powerpoint)$")
      message(FATAL_ERROR "${data}: \"${application}\" is not an Office application (word, excel, powerpoint)")
    endif()
    string(JSON extensions LENGTH "${json}" applications ${i} extensions)
    math(EXPR lastExtension "${extensions} - 1")
    foreach(j RANGE ${lastExtension})
      string(JSON extension GET "${json}" applications ${i} extensions ${j})
      if(NOT extension MATCHES "^[a-z0-9]+$")
        message(FATAL_ERROR "${data}: \"${extension}\" is not an extension of lower-case letters and digits")
      endif()
      if(extension IN_LIST seen)
        message(FATAL_ERROR "${data}: \"${extension}\" is listed twice")
      endif()
      list(APPEND seen ${extension})
      string(APPEND rows "    {\"${extension}\", OfficeApplication::${application}},\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT [=[
// Generated from src/rules/office_extensions.json by cmake/office_extensions.cmake:
// edit the data file, not this one.
#pragma once

#include <array>

#include "office_application.h"

namespace docbridge {

inline constexpr auto officeExtensions = std::to_array<OfficeExtension>({
@rows@});

}  // namespace docbridge
]=])
endfunction()
