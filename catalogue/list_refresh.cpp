#include "catalogue/list_refresh.h"

#include "platform/desktop_runtime.h"

void ShowEntriesInList(const ZipEntryTable& entries, DesktopRuntime& runtime) {
    runtime.ClearList();
    entries.ForEachEntry([&](const ZipEntry& entry) { runtime.AppendListRow(entry.ZipName); });
}
