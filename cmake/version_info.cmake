# A VERSIONINFO resource for each Windows program, compiled by windres: file
# and product version, company, product name, description and original file
# name, as Explorer's Details tab and deployment tools show them.
#
#   docbridge_add_version_info(<target> "<description>")
#
# The version comes from DOCBRIDGE_VERSION (X.Y.Z, the project version
# unless set), which scripts/package sets to the package's version.

set(DOCBRIDGE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the Windows programs and package (X.Y.Z)")
if(NOT DOCBRIDGE_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "DOCBRIDGE_VERSION must be up to four numbers with dots, not \"${DOCBRIDGE_VERSION}\"")
endif()
if(WIN32)
  enable_language(RC)
endif()
set(DOCBRIDGE_VERSION_INFO_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_info.rc.in)

function(docbridge_add_version_info target description)
  if(NOT WIN32)
    return()
  endif()
  # FILEVERSION wants four numbers: 1.2 becomes 1,2,0,0.
  string(REPLACE "." ";" parts "${DOCBRIDGE_VERSION}")
  list(LENGTH parts count)
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN parts "," DOCBRIDGE_VERSION_COMMAS)
  list(JOIN parts "." DOCBRIDGE_VERSION_DOTS)
  # The strings go into an RC file as they are: keep them to plain ASCII
  # without quotes, so windres needs no code page.
  if(NOT description MATCHES "^[ -!#-~]*$")
    message(FATAL_ERROR "version description of ${target} must be printable ASCII without quotes")
  endif()
  set(DOCBRIDGE_VERSION_DESCRIPTION "${description}")
  set(DOCBRIDGE_VERSION_FILE_NAME "${target}.exe")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/version_info/${target}.rc)
  configure_file(${DOCBRIDGE_VERSION_INFO_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
