# The Windows desktop: plain files and the window through the Win32 API only,
# linked into one program file with no DLLs beside it.
enable_language(RC)
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(tarnwell_files STATIC platform/win32/win32_file_system.cpp platform/win32/wide_path.cpp
  platform/win32/wide_text.cpp platform/win32/system_words.cpp platform/win32/this_machine.cpp
  platform/win32/this_user.cpp platform/win32/file_writers.cpp platform/win32/file_names.cpp
  platform/win32/user_records.cpp platform/win32/owner_given.cpp)
target_link_libraries(tarnwell_files PUBLIC tarnwell_platform tarnwell_runtime_shared tarnwell_text_encoding
  PRIVATE advapi32 ntdll)

add_library(tarnwell_win32_runtime STATIC
  platform/win32/accessible_window.cpp
  platform/win32/banner_link.cpp
  platform/win32/command_line.cpp
  platform/win32/file_drop.cpp
  platform/win32/file_watch.cpp
  platform/win32/kept_in_front.cpp
  platform/win32/main_window.cpp
  platform/win32/message_box.cpp
  platform/win32/on_first_use.cpp
  platform/win32/other_windows.cpp
  platform/win32/program_launch.cpp
  platform/win32/prompt_dialog.cpp
  platform/win32/single_window.cpp
  platform/win32/win32_desktop_runtime.cpp
)
target_link_libraries(tarnwell_win32_runtime PUBLIC tarnwell_platform tarnwell_single_window_guard
  PRIVATE tarnwell_runtime_shared tarnwell_text_encoding tarnwell_files user32 gdi32 comctl32)

# The program's resources (icon, picture, manifest, version, prompt) in a
# target, rebuilt when any file they hold changes. A function, so that the
# dependency is set in the folder of the target that uses it.
# The manifest, with the program's version, is found beside the version header.
set(tarnwell_manifest ${TARNWELL_GENERATED_DIR}/platform/win32/tarnwell.manifest)
configure_file(platform/win32/tarnwell.manifest.in ${tarnwell_manifest} @ONLY)
function(tarnwell_resources target)
  set(script ${PROJECT_SOURCE_DIR}/platform/win32/tarnwell.rc)
  target_sources(${target} PRIVATE ${script})
  target_link_libraries(${target} PRIVATE tarnwell_version)
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/tarnwell.ico;${PROJECT_SOURCE_DIR}/resources/banner.bmp;${tarnwell_manifest};${TARNWELL_GENERATED_DIR}/app/version.h")
endfunction()

add_executable(tarnwell WIN32 app/main.cpp)
tarnwell_resources(tarnwell)
target_include_directories(tarnwell PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tarnwell PRIVATE tarnwell_core tarnwell_win32_runtime tarnwell_files)
target_link_options(tarnwell PRIVATE -s) # no debugging symbols in the program users get

# The installer, build-win/tarnwell-<version>-setup.exe, made with NSIS
# where it is installed.
find_program(MAKENSIS makensis)
if(MAKENSIS)
  set(installer ${PROJECT_BINARY_DIR}/tarnwell-${PROJECT_VERSION}-setup.exe)
  set(installer_script ${PROJECT_SOURCE_DIR}/platform/win32/installer/tarnwell.nsi)
  add_custom_command(OUTPUT ${installer}
    COMMAND ${MAKENSIS} -V2 -DPROGRAM=$<TARGET_FILE:tarnwell>
            -DICON=${PROJECT_SOURCE_DIR}/resources/tarnwell.ico -DVERSION=${PROJECT_VERSION}
            -DOUTFILE=${installer} ${installer_script}
    DEPENDS tarnwell ${installer_script} ${PROJECT_SOURCE_DIR}/resources/tarnwell.ico
    VERBATIM)
  add_custom_target(installer ALL DEPENDS ${installer})
endif()
