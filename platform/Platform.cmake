# What the program and the runtimes share, headers only. The interfaces are
# what the core reaches the desktop through; the shared helpers serve the
# runtimes alone, so the core never links them.

add_library(tarnwell_platform INTERFACE)
target_sources(tarnwell_platform INTERFACE FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}
  FILES
    platform/desktop_runtime.h
    platform/event_table.h
    platform/file_system.h
    platform/temporary_names.h
    platform/window_description.h
)

# Both runtimes name their one-window guard, take a prompt's answer, change
# only the list's rows that differ and turn twips into pixels alike.
add_library(tarnwell_runtime_shared INTERFACE)
target_sources(tarnwell_runtime_shared INTERFACE FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}
  FILES
    platform/shared/catalogue_key.h
    platform/shared/list_rows_change.h
    platform/shared/prompt_answer.h
    platform/shared/twips.h
)
