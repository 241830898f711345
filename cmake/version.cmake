# The project's version, read from the public header that hosts compile against
# (include/stylizeTamro/version.h), so that the library, its packages and its bindings carry one number.
# One spelling of the header's path: Ninja refuses a file that two spellings name.
get_filename_component(_sty_version_header ${CMAKE_CURRENT_LIST_DIR}/../include/stylizeTamro/version.h
                       ABSOLUTE)
file(STRINGS ${_sty_version_header} _sty_version_lines
     REGEX "^#define STY_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
foreach(_sty_part MAJOR MINOR PATCH)
  if(NOT _sty_version_lines MATCHES "STY_VERSION_${_sty_part} ([0-9]+)")
    message(FATAL_ERROR "include/stylizeTamro/version.h defines no STY_VERSION_${_sty_part}")
  endif()
  set(_sty_version_${_sty_part} ${CMAKE_MATCH_1})
endforeach()
set(_sty_version ${_sty_version_MAJOR}.${_sty_version_MINOR}.${_sty_version_PATCH})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sty_version_header})
