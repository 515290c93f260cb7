/*
 * Tests ChangeListRows, which describes the way from the shown rows to the wanted ones as a single
 * replaced block plus a new top row. Each case is checked twice: the four figures must be the
 * expected ones, and Changed then applies them to the shown rows, which must give the wanted rows.
 * The second check also catches a case whose expected figures are themselves wrong.
 */
#include "platform/shared/list_rows_change.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::string>;

// One list before and after, with the change expected between them. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores and must be unique.
struct RowsCase {
    std::string name;
    Rows shown;
    Rows wanted;
    // Index of the row at the top before the change; change.top is the index expected there
    // afterwards.
    std::size_t shownTop;
    ListRowsChange change;
};

// GoogleTest finds this by argument type and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.name;
}

// What the list holds once the change is made to the rows it showed.
Rows Changed(Rows rows, const ListRowsChange& change, const Rows& wanted) {
    // The block starts at the same index in both lists, because the rows before it are alike.
    // first + removed must therefore lie within the shown rows, and first + inserted within the
    // wanted ones.
    const auto at = rows.begin() + static_cast<std::ptrdiff_t>(change.first);
    rows.erase(at, at + static_cast<std::ptrdiff_t>(change.removed));
    const auto from = wanted.begin() + static_cast<std::ptrdiff_t>(change.first);
    // The position is worked out afresh, since erase invalidates the iterator it was given.
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(change.first), from,
                from + static_cast<std::ptrdiff_t>(change.inserted));
    return rows;
}

class ListRows : public testing::TestWithParam<RowsCase> {};

// Only the rows that differ are replaced, the list then shows the new rows,
// and the row that was at the top stays there while it is still in the list.
TEST_P(ListRows, ReplaceOnlyTheRowsThatDifferAndKeepTheTopRow) {
    const RowsCase& c = GetParam();
    const ListRowsChange change = ChangeListRows(c.shown, c.wanted, c.shownTop);
    // The figures are compared one by one, so a failure tells which of them is off.
    EXPECT_EQ(change.first, c.change.first);
    EXPECT_EQ(change.removed, c.change.removed);
    EXPECT_EQ(change.inserted, c.change.inserted);
    EXPECT_EQ(change.top, c.change.top);
    // top plays no part here, as it moves the view and not the rows.
    EXPECT_EQ(Changed(c.shown, change, c.wanted), c.wanted);
}

// All different, so each row can be recognised after a change and the expected block is
// unambiguous.
const Rows Five = {"a", "b", "c", "d", "e"};

// first is the number of leading rows that are alike, 5 when nothing changed. The alike rows at
// the end are then left out of both counts: without "a", four rows match at the end, so 1 is
// removed and 0 inserted, and a top of 3 becomes 2 because "d" moved up. A top row inside the
// replaced block gives way to the block's first index, as when every row is replaced and top goes
// from 1 to 0. For three "a" turned into two, the start already uses both wanted rows, leaving
// none to match at the end: first 2, removed 1.
INSTANTIATE_TEST_SUITE_P(
    Changes, ListRows,
    testing::Values(RowsCase{.name = "nothing_changed",
                             .shown = Five,
                             .wanted = Five,
                             .shownTop = 2,
                             .change = {.first = 5, .removed = 0, .inserted = 0, .top = 2}},
                    RowsCase{.name = "deleted_below_the_top",
                             .shown = Five,
                             .wanted = {"a", "b", "c", "e"},
                             .shownTop = 1,
                             .change = {.first = 3, .removed = 1, .inserted = 0, .top = 1}},
                    RowsCase{.name = "deleted_above_the_top",
                             .shown = Five,
                             .wanted = {"b", "c", "d", "e"},
                             .shownTop = 3,
                             .change = {.first = 0, .removed = 1, .inserted = 0, .top = 2}},
                    // The row that followed it comes to the top.
                    RowsCase{.name = "the_top_row_deleted",
                             .shown = Five,
                             .wanted = {"a", "b", "d", "e"},
                             .shownTop = 2,
                             .change = {.first = 2, .removed = 1, .inserted = 0, .top = 2}},
                    RowsCase{.name = "added_at_the_end",
                             .shown = Five,
                             .wanted = {"a", "b", "c", "d", "e", "new"},
                             .shownTop = 3,
                             .change = {.first = 5, .removed = 0, .inserted = 1, .top = 3}},
                    RowsCase{.name = "added_above_the_top",
                             .shown = Five,
                             .wanted = {"new", "a", "b", "c", "d", "e"},
                             .shownTop = 1,
                             .change = {.first = 0, .removed = 0, .inserted = 1, .top = 2}},
                    RowsCase{.name = "edited_above_the_top",
                             .shown = Five,
                             .wanted = {"a", "new", "c", "d", "e"},
                             .shownTop = 2,
                             .change = {.first = 1, .removed = 1, .inserted = 1, .top = 2}},
                    RowsCase{.name = "the_top_row_edited",
                             .shown = Five,
                             .wanted = {"a", "b", "new", "d", "e"},
                             .shownTop = 2,
                             .change = {.first = 2, .removed = 1, .inserted = 1, .top = 2}},
                    // The alike rows at the start and at the end are not counted twice.
                    RowsCase{.name = "one_of_repeated_rows_deleted",
                             .shown = {"a", "a", "a"},
                             .wanted = {"a", "a"},
                             .shownTop = 0,
                             .change = {.first = 2, .removed = 1, .inserted = 0, .top = 0}},
                    RowsCase{.name = "one_of_repeated_rows_added",
                             .shown = {"a", "a"},
                             .wanted = {"a", "a", "a"},
                             .shownTop = 1,
                             .change = {.first = 2, .removed = 0, .inserted = 1, .top = 1}},
                    RowsCase{.name = "every_row_replaced",
                             .shown = {"a", "b"},
                             .wanted = {"x", "y", "z"},
                             .shownTop = 1,
                             .change = {.first = 0, .removed = 2, .inserted = 3, .top = 0}},
                    RowsCase{.name = "an_empty_list_filled",
                             .shown = {},
                             .wanted = {"a", "b"},
                             .shownTop = 0,
                             .change = {.first = 0, .removed = 0, .inserted = 2, .top = 0}},
                    RowsCase{.name = "the_list_emptied",
                             .shown = {"a", "b"},
                             .wanted = {},
                             .shownTop = 1,
                             .change = {.first = 0, .removed = 2, .inserted = 0, .top = 0}}),
    [](const testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

} // namespace
