/*
 * Copies the occupied slots' names into one vector, so row numbers match what SlotForRow counts.
 */
#include "catalogue/list_refresh.h"

#include "platform/desktop_runtime.h"

void ShowEntriesInList(const ZipEntryTable& entries, DesktopRuntime& runtime) {
    std::vector<std::string> rows;
    entries.ForEachEntry([&](const ZipEntry& entry) { rows.push_back(entry.ZipName); });
    runtime.ShowListRows(rows);
}
