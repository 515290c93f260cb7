/*
 * Checks how a table of entries maps between slots, which may have gaps, and list rows, which have
 * none. A slot counts as occupied when its name is not empty; row n stands for the occupied slot
 * with n occupied slots before it. The layouts run both lookups on the same table, and the two
 * tests at the end settle what blank names, leftover paths and equal names do.
 */
#include "catalogue/zip_entry_table.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Slots not listed keep their empty names and so stay free.
ZipEntryTable WithNamesIn(const std::vector<int>& slots) {
    ZipEntryTable table;
    for (int slot : slots) {
        table[slot] = {"entry " + std::to_string(slot), "path " + std::to_string(slot)};
    }
    return table;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> slots;
    for (int slot = first; slot <= last; ++slot) {
        slots.push_back(slot);
    }
    return slots;
}

struct Layout {
    const char* what;
    std::vector<int> occupied;
    int freeSlot;
    // Pairs of a row and its expected slot; nullopt means that no entry stands at that row.
    std::vector<std::pair<int, std::optional<int>>> rowToSlot;
};

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.what;
}

class ZipEntryTableLayouts : public testing::TestWithParam<Layout> {};

TEST_P(ZipEntryTableLayouts, FindsTheLowestFreeSlotAndTheSlotOfEachRow) {
    const Layout& layout = GetParam();
    ZipEntryTable table = WithNamesIn(layout.occupied);
    EXPECT_EQ(table.FindFreeSlot(), layout.freeSlot);
    for (const auto& [row, slot] : layout.rowToSlot) {
        EXPECT_EQ(table.SlotForRow(row), slot) << "row " << row;
    }
}

std::vector<int> AllBut(int first, int last, int missing) {
    std::vector<int> slots = Range(first, last);
    std::erase(slots, missing);
    return slots;
}

// With slot 500 free, row 499 is still slot 499 but row 500 is slot 501. A full table answers
// OverflowSlot instead of a usable slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipEntryTableLayouts,
    testing::Values(
        Layout{"empty", {}, 0, {{-1, std::nullopt}, {0, std::nullopt}}},
        Layout{"gap after a delete", {0, 2}, 1, {{0, 0}, {1, 2}, {2, std::nullopt}}},
        Layout{"scattered", {0, 2, 5}, 1, {{0, 0}, {1, 2}, {2, 5}, {3, std::nullopt}}},
        Layout{"room for one more", Range(0, 998), 999, {{998, 998}, {999, std::nullopt}}},
        Layout{
            "full", Range(0, 999), ZipEntryTable::OverflowSlot, {{999, 999}, {1000, std::nullopt}}},
        Layout{"full but one in the middle", AllBut(0, 999, 500), 500, {{499, 499}, {500, 501}}},
        Layout{"no row selected", {0, 1}, 2, {{-1, std::nullopt}, {-5, std::nullopt}}}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "gap after a
        // delete" becomes "gap_after_a_delete".
        std::string name = info.param.what;
        for (char& c : name) {
            if (!isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(ZipEntryTable, ABlankNameOccupiesItsSlotAndAFreeSlotsPathIsIgnored) {
    ZipEntryTable table;
    table[0] = {" ", "a.zip"};
    // A path without a name, which must neither make the slot occupied nor give it a row.
    table[1] = {"", "left behind.zip"};
    table[2] = {"Two", "b.zip"};
    EXPECT_EQ(table.FindFreeSlot(), 1);
    EXPECT_EQ(table.SlotForRow(0), 0);
    EXPECT_EQ(table.SlotForRow(1), 2);
    std::vector<std::string> names;
    table.ForEachEntry([&](const ZipEntry& entry) { names.push_back(entry.ZipName); });
    EXPECT_EQ(names, (std::vector<std::string>{" ", "Two"}));
}

TEST(ZipEntryTable, EqualNamesAreToldApartByTheirRows) {
    ZipEntryTable table;
    table[0] = {"Same", "first.zip"};
    // Slots 1 and 2 stay free, so the second "Same" is row 1 although it sits in slot 3.
    table[3] = {"Same", "second.zip"};
    EXPECT_EQ(table[*table.SlotForRow(0)].ZipPath, "first.zip");
    EXPECT_EQ(table[*table.SlotForRow(1)].ZipPath, "second.zip");
}

} // namespace
