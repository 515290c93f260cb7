/*
 * Both lookups scan from slot 0 and rely on an empty name marking a free slot.
 */
#include "catalogue/zip_entry_table.h"

int ZipEntryTable::FindFreeSlot() const {
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (slots_[slot].IsFree()) {
            return slot;
        }
    }
    return OverflowSlot; // not reached: the overflow slot is never filled
}

std::optional<int> ZipEntryTable::SlotForRow(int row) const {
    if (row < 0) {
        return std::nullopt;
    }
    int count = 0;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (slots_[slot].IsFree()) {
            continue;
        }
        // With only slots 0 and 2 filled, row 1 passes over slot 1 and gives slot 2.
        if (count == row) {
            return slot;
        }
        ++count;
    }
    return std::nullopt;
}
