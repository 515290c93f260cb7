#pragma once

#include "catalogue/zip_entry_table.h"

class DesktopRuntime;

// Rebuilds the window's list whole: one row per entry, in slot order, none
// selected.
void ShowEntriesInList(const ZipEntryTable& entries, DesktopRuntime& runtime);
