# The Linux desktop: plain files through POSIX, the window through Qt Widgets.

# Look-up, reading, and replacement that a crash cannot leave half done.
add_library(tarnwell_files STATIC
  platform/posix/file_names.cpp
  platform/posix/posix_file_system.cpp
)
target_link_libraries(tarnwell_files PUBLIC tarnwell_core)

find_package(Qt6 REQUIRED COMPONENTS Widgets)
qt_standard_project_setup()

add_library(tarnwell_qt_runtime STATIC
  platform/posix/detached_process.cpp
  platform/qt/create_runtime.cpp
  platform/qt/main_window.cpp
  platform/qt/qt_desktop_runtime.cpp
  platform/qt/single_window.cpp
  platform/qt/task_bar.cpp
)
target_link_libraries(tarnwell_qt_runtime PUBLIC tarnwell_core Qt6::Widgets
  PRIVATE tarnwell_files xcb)
qt_add_resources(tarnwell_qt_runtime artwork
  PREFIX /
  FILES resources/tarnwell.xpm resources/banner.bmp
)

add_executable(tarnwell app/main.cpp)
target_link_libraries(tarnwell PRIVATE tarnwell_qt_runtime tarnwell_files)

install(TARGETS tarnwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/tarnwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/tarnwell.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
