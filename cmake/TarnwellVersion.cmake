# The program's version, from project(), for the code, the resource script, the
# Windows manifest and the Linux metadata: a header of #defines (the resource
# compiler reads it too) in the build tree, found through tarnwell_version.

# Windows writes a version as four numbers: 1.00 is 1.0.0.0.
set(windows_numbers)
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  math(EXPR number "${number}")
  list(APPEND windows_numbers ${number})
endforeach()
list(JOIN windows_numbers "." TARNWELL_WINDOWS_VERSION)
list(JOIN windows_numbers ", " TARNWELL_WINDOWS_VERSION_NUMBERS)

set(TARNWELL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/app/version.h.in ${TARNWELL_GENERATED_DIR}/app/version.h @ONLY)
add_library(tarnwell_version INTERFACE)
target_include_directories(tarnwell_version INTERFACE ${TARNWELL_GENERATED_DIR})
