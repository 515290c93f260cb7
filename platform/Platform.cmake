# What the program and the runtimes share. The interfaces (headers only) are
# what the core reaches the desktop through; of the shared helpers, the core
# links only tarnwell_text_encoding, plain C++ as the core is.

add_library(tarnwell_platform INTERFACE)
target_sources(tarnwell_platform INTERFACE FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}
  FILES
    platform/desktop_runtime.h
    platform/event_table.h
    platform/file_system.h
    platform/file_writers.h
    platform/temporary_names.h
    platform/window_description.h
)

# Both runtimes name their one-window guard, take a prompt's answer, read
# line 1, change only the list's rows that differ, widen a box for its
# title, turn twips into pixels, tell a window on another catalogue apart,
# and put back or end an unfinished write alike.
add_library(tarnwell_runtime_shared INTERFACE)
target_sources(tarnwell_runtime_shared INTERFACE FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}
  FILES
    platform/shared/catalogue_key.h
    platform/shared/list_rows_change.h
    platform/shared/long_runs.h
    platform/shared/other_catalogues.h
    platform/shared/program_line.h
    platform/shared/prompt_answer.h
    platform/shared/title_bar.h
    platform/shared/twips.h
    platform/shared/visible_text.h
    platform/shared/unfinished_write.h
    platform/shared/marking_file_system.h
)

# Which later start is handed over, told or let through, on both desktops;
# each runtime carries it in its own way.
add_library(tarnwell_single_window_guard STATIC platform/shared/single_window_guard.cpp)
target_sources(tarnwell_single_window_guard PUBLIC FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}
  FILES platform/shared/single_window_guard.h
)
target_link_libraries(tarnwell_single_window_guard PUBLIC tarnwell_platform)

# How both runtimes read the program's bytes as text and write text back;
# the core reads a catalogue saved as UTF-16 with it too.
add_library(tarnwell_text_encoding STATIC platform/shared/text_encoding.cpp)
target_include_directories(tarnwell_text_encoding PUBLIC ${PROJECT_SOURCE_DIR})
