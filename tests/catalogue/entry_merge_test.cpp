#include "catalogue/entry_merge.h"

#include <gtest/gtest.h>

namespace {

// Entries by name, each at a path of its own name: "B" is at "b.zip" unless
// written "B=other.zip".
EntryList Entries(std::initializer_list<std::string> names) {
    EntryList entries;
    for (const std::string& name : names) {
        const std::size_t equals = name.find('=');
        entries.push_back(equals == std::string::npos
                              ? ZipEntry{name, name + ".zip"}
                              : ZipEntry{name.substr(0, equals), name.substr(equals + 1)});
    }
    return entries;
}

struct MergeCase {
    std::string name;
    EntryList common;
    EntryList theirs;
    EntryList mine;
    std::optional<EntryList> merged; // none: both changed the same entries
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, KeepsBothSidesChangesInListOrder) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(MergeEntries(c.common, c.theirs, c.mine), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(MergeCase{.name = "nothing_changed",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B"}),
                              .mine = Entries({"A", "B"}),
                              .merged = Entries({"A", "B"})},
                    MergeCase{.name = "only_mine_changed",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B"}),
                              .mine = Entries({"B", "C"}),
                              .merged = Entries({"B", "C"})},
                    MergeCase{.name = "only_theirs_changed",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B=moved.zip", "D"}),
                              .mine = Entries({"A", "B"}),
                              .merged = Entries({"A", "B=moved.zip", "D"})},
                    MergeCase{.name = "each_added_one_at_the_end",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "T"}),
                              .mine = Entries({"A", "M"}),
                              .merged = Entries({"A", "T", "M"})},
                    MergeCase{.name = "each_added_one_to_an_empty_catalogue",
                              .common = {},
                              .theirs = Entries({"T"}),
                              .mine = Entries({"M"}),
                              .merged = Entries({"T", "M"})},
                    MergeCase{.name = "both_added_the_same_entry",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "N"}),
                              .mine = Entries({"A", "N", "M"}),
                              .merged = Entries({"A", "N", "M"})},
                    MergeCase{.name = "they_added_more_around_the_same_addition",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "X", "N"}),
                              .mine = Entries({"A", "N"}),
                              .merged = Entries({"A", "X", "N"})},
                    MergeCase{.name = "I_added_more_before_the_same_addition",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "N"}),
                              .mine = Entries({"A", "M", "N"}),
                              .merged = Entries({"A", "M", "N"})},
                    MergeCase{.name = "each_added_around_a_shared_addition",
                              .common = {},
                              .theirs = Entries({"T", "N", "U"}),
                              .mine = Entries({"M", "N"}),
                              .merged = Entries({"T", "M", "N", "U"})},
                    MergeCase{.name = "they_deleted_one_I_added_one",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "B", "C", "M"}),
                              .merged = Entries({"A", "C", "M"})},
                    MergeCase{.name = "they_edited_one_I_deleted_another",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "B", "C=new.zip"}),
                              .mine = Entries({"B", "C"}),
                              .merged = Entries({"B", "C=new.zip"})},
                    MergeCase{.name = "my_add_filled_an_earlier_deletions_place",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "B", "C", "T"}),
                              .mine = Entries({"A", "M", "C"}),
                              .merged = Entries({"A", "M", "C", "T"})},
                    MergeCase{.name = "both_deleted_the_same_entry",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "C", "M"}),
                              .merged = Entries({"A", "C", "M"})},
                    MergeCase{.name = "both_made_the_same_edit",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A=x.zip", "B"}),
                              .mine = Entries({"A=x.zip", "B"}),
                              .merged = Entries({"A=x.zip", "B"})},
                    MergeCase{.name = "both_edited_one_entry_differently",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A=x.zip", "B"}),
                              .mine = Entries({"A=y.zip", "B"}),
                              .merged = std::nullopt},
                    MergeCase{.name = "they_deleted_what_I_edited",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "Bee=b.zip", "C"}),
                              .merged = std::nullopt},
                    MergeCase{.name = "I_deleted_the_last_they_added_after_it",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B", "T"}),
                              .mine = Entries({"A"}),
                              .merged = Entries({"A", "T"})},
                    MergeCase{.name = "they_edited_the_first_I_added_before_it",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A=x.zip", "B"}),
                              .mine = Entries({"M", "A", "B"}),
                              .merged = Entries({"M", "A=x.zip", "B"})},
                    MergeCase{.name = "one_of_two_alike_entries_deleted",
                              .common = Entries({"A", "A"}),
                              .theirs = Entries({"A", "A", "T"}),
                              .mine = Entries({"A"}),
                              .merged = Entries({"A", "T"})}));

} // namespace
