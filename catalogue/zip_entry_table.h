#pragma once

#include <array>
#include <optional>
#include <string>

struct ZipEntry {
    std::string ZipName; // shown in the list; empty marks a free slot
    std::string ZipPath;

    bool IsFree() const { return ZipName.empty(); }
    bool operator==(const ZipEntry&) const = default;
};

// The catalogue in memory: a fixed block of slots, entries in slot order.
// The last slot is never filled, so there is always a free one to find and
// the catalogue holds at most Capacity entries.
class ZipEntryTable {
public:
    static constexpr int SlotCount = 1001;
    static constexpr int Capacity = SlotCount - 1;
    static constexpr int OverflowSlot = Capacity; // found only when the table is full

    ZipEntry& operator[](int slot) { return slots_.at(slot); }
    const ZipEntry& operator[](int slot) const { return slots_.at(slot); }

    // The lowest free slot; OverflowSlot when every other slot is taken.
    int FindFreeSlot() const;

    // The slot whose name is shown on a list row: the (row+1)-th occupied
    // slot. None for row -1 and for rows past the last entry.
    std::optional<int> SlotForRow(int row) const;

    template <typename Visit> void ForEachEntry(Visit visit) const {
        for (const ZipEntry& entry : slots_) {
            if (!entry.IsFree()) {
                visit(entry);
            }
        }
    }

private:
    std::array<ZipEntry, SlotCount> slots_;
};
