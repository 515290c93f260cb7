# The Linux desktop: plain files through POSIX, the window through Qt Widgets.

# Look-up, reading, and replacement that a crash cannot leave half done.
add_library(tarnwell_files STATIC
  platform/posix/file_names.cpp
  platform/posix/file_writers.cpp
  platform/posix/posix_file_system.cpp
  platform/posix/user_records.cpp
  platform/posix/writers_lock.cpp
)
target_link_libraries(tarnwell_files PUBLIC tarnwell_platform tarnwell_runtime_shared)

# Starting other programs, without a shell and without waiting for them.
add_library(tarnwell_program_launch STATIC platform/posix/program_launch.cpp)
target_link_libraries(tarnwell_program_launch PUBLIC tarnwell_platform
  PRIVATE tarnwell_runtime_shared)

find_package(PkgConfig REQUIRED)

# Opening an archive or an address as the desktop's settings say, with the answer
# known at once: GIO, which the desktops' file managers use too. It is loaded
# on first use, so only its header is needed here.
pkg_check_modules(GIO REQUIRED gio-2.0)
add_library(tarnwell_default_application STATIC platform/gio/default_application.cpp)
target_link_libraries(tarnwell_default_application PUBLIC tarnwell_platform)
target_include_directories(tarnwell_default_application SYSTEM PRIVATE ${GIO_INCLUDE_DIRS})
target_link_libraries(tarnwell_default_application PRIVATE tarnwell_program_launch ${CMAKE_DL_LIBS})

# The task-bar state is set on the X window itself.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

find_package(Qt6 REQUIRED COMPONENTS Widgets)
qt_standard_project_setup()
# Every library comes from the system's own folders, so the program needs no
# run path, neither built nor installed. One left empty would be read by the
# loader as the current folder, and load a library put in a catalogue's folder.
set(CMAKE_INSTALL_RPATH "")
set(CMAKE_SKIP_BUILD_RPATH ON)

add_library(tarnwell_qt_runtime STATIC
  platform/qt/accessible_list.cpp
  platform/qt/banner_link.cpp
  platform/qt/box_sizes.cpp
  platform/qt/file_watch.cpp
  platform/qt/create_runtime.cpp
  platform/qt/guard_folder.cpp
  platform/qt/icon_pointer.cpp
  platform/qt/in_front_of_started_program.cpp
  platform/qt/list_box.cpp
  platform/qt/list_scroll_bar.cpp
  platform/qt/main_window.cpp
  platform/qt/other_windows.cpp
  platform/qt/prompt_frame.cpp
  platform/qt/prompt_keys.cpp
  platform/qt/qt_desktop_runtime.cpp
  platform/qt/row_picture_delegate.cpp
  platform/qt/single_window.cpp
  platform/qt/text_bytes.cpp
  platform/qt/window_fit.cpp
  platform/qt/window_manager_hints.cpp
)
target_link_libraries(tarnwell_qt_runtime PUBLIC tarnwell_platform tarnwell_single_window_guard Qt6::Widgets
  PRIVATE tarnwell_runtime_shared tarnwell_text_encoding tarnwell_files tarnwell_program_launch
  tarnwell_default_application PkgConfig::XCB ${CMAKE_DL_LIBS})
# Kept as they are: the banner, read at every start, would otherwise be
# unpacked through libzstd's code, more than the picture itself.
qt_add_resources(tarnwell_qt_runtime artwork OPTIONS --no-compress
  PREFIX /
  FILES resources/tarnwell.xpm resources/banner.bmp
)

add_executable(tarnwell app/main.cpp)
target_link_libraries(tarnwell PRIVATE tarnwell_core tarnwell_qt_runtime tarnwell_files)
# The code a start runs, side by side ahead of the rest: the kernel maps code
# around each page touched, so start-up code spread through the program made
# nearly all of it resident. LLVM's linker takes the list of those functions
# (bench/startup_code.sh writes it); without it the link leaves them where
# they fall.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TARNWELL_HAVE_LLD)
if(TARNWELL_HAVE_LLD)
  set(startup_functions ${PROJECT_SOURCE_DIR}/cmake/startup_functions.txt)
  target_link_options(tarnwell PRIVATE -fuse-ld=lld
    -Wl,--symbol-ordering-file=${startup_functions} -Wl,--no-warn-symbol-ordering)
  set_property(TARGET tarnwell APPEND PROPERTY LINK_DEPENDS ${startup_functions})
else()
  message(STATUS "lld not found: the start-up code is not placed together")
endif()

install(TARGETS tarnwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/tarnwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/tarnwell.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(DIRECTORY resources/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  FILES_MATCHING PATTERN "*.png")
# The metadata and the manual page name the program's version.
foreach(page io.github.quorrin.Tarnwell.metainfo.xml tarnwell.1)
  configure_file(resources/${page}.in ${TARNWELL_GENERATED_DIR}/resources/${page} @ONLY)
endforeach()
install(FILES ${TARNWELL_GENERATED_DIR}/resources/io.github.quorrin.Tarnwell.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARNWELL_GENERATED_DIR}/resources/tarnwell.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The manual page points to the manual, which holds every case the program meets.
install(FILES docs/manual.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnwell)
