#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// What a user does to the list of the window, which shows ListBoxRows rows
// and has room for more below them; each desktop's tests play the steps on
// its own list.
enum class ListStep {
    ClickFirstRow,
    ClickSecondRow,
    ClickBelowTheRows,
    DoubleClickBelowTheRows,
    FocusTheList, // reaching it with the keyboard, as Tab does
    Down,
    Up,
    End,
};

constexpr int ListBoxRows = 3;

struct ListBoxCase {
    std::string name;
    std::vector<ListStep> steps;
    int selectedAfter;            // the row selected at the end, or -1
    std::vector<int> opened = {}; // the selected row at each double-click that opened one
};

inline void PrintTo(const ListBoxCase& c, std::ostream* out) {
    *out << c.name;
}

// The list box of Windows: a click below the rows keeps the selection, and
// a double-click there opens the selected row; with no row selected, the
// first key that moves selects the row the caret is on.
inline const std::vector<ListBoxCase>& ListBoxCases() {
    using enum ListStep;
    static const std::vector<ListBoxCase> cases = {
        {.name = "a_click_selects_its_row", .steps = {ClickSecondRow}, .selectedAfter = 1},
        {.name = "a_click_below_the_rows_keeps_the_selection",
         .steps = {ClickSecondRow, ClickBelowTheRows},
         .selectedAfter = 1},
        {.name = "a_click_below_the_rows_selects_none",
         .steps = {ClickBelowTheRows},
         .selectedAfter = -1},
        {.name = "a_double_click_below_the_rows_opens_the_selected_row",
         .steps = {ClickSecondRow, DoubleClickBelowTheRows},
         .selectedAfter = 1,
         .opened = {1}},
        {.name = "a_double_click_below_the_rows_with_none_selected_opens_none",
         .steps = {DoubleClickBelowTheRows},
         .selectedAfter = -1,
         .opened = {-1}},
        {.name = "the_first_down_selects_the_first_row",
         .steps = {FocusTheList, Down},
         .selectedAfter = 0},
        {.name = "the_second_down_selects_the_second_row",
         .steps = {FocusTheList, Down, Down},
         .selectedAfter = 1},
        {.name = "the_first_up_selects_the_first_row",
         .steps = {FocusTheList, Up},
         .selectedAfter = 0},
        {.name = "the_first_end_selects_the_first_row",
         .steps = {FocusTheList, End},
         .selectedAfter = 0},
        {.name = "down_after_a_click_selects_the_next_row",
         .steps = {ClickFirstRow, Down},
         .selectedAfter = 1},
    };
    return cases;
}

// Plays a case on a desktop's list, then checks the row selected at the end
// and the rows that the double-clicks opened.
inline void PlayListBoxCase(const ListBoxCase& c, const std::function<void(ListStep)>& perform,
                            const std::function<int()>& selectedRow,
                            const std::vector<int>& opened) {
    for (const ListStep step : c.steps) {
        perform(step);
    }
    EXPECT_EQ(selectedRow(), c.selectedAfter);
    EXPECT_EQ(opened, c.opened);
}
