#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How a list that shows some rows comes to show others by replacing only
// the rows that differ: after a Delete, an Add or an Edit that is one row,
// putting every row back would take longer the longer the list.
struct ListRowsChange {
    std::size_t first = 0;    // the first row replaced: those above it stay
    std::size_t removed = 0;  // shown rows taken out from there
    std::size_t inserted = 0; // new rows put in there
    std::size_t top = 0;      // the row the list shows at its top afterwards
};

// The rows alike at the start and at the end of both lists stay. The row
// that was at the top (shownTop) stays at the top while it is still in the
// list; an empty list had no row at the top and opens at its first row.
inline ListRowsChange ChangeListRows(const std::vector<std::string>& shown,
                                     const std::vector<std::string>& wanted, std::size_t shownTop) {
    const std::size_t before = shown.size();
    const std::size_t after = wanted.size();
    std::size_t same = 0; // rows alike at the start
    while (same < before && same < after && shown[same] == wanted[same]) {
        ++same;
    }
    std::size_t sameAtEnd = 0;
    while (sameAtEnd < before - same && sameAtEnd < after - same &&
           shown[before - 1 - sameAtEnd] == wanted[after - 1 - sameAtEnd]) {
        ++sameAtEnd;
    }
    const std::size_t top = before == 0                      ? 0
                            : shownTop < same                ? shownTop
                            : shownTop >= before - sameAtEnd ? shownTop - before + after
                                                             : same;
    return {same, before - sameAtEnd - same, after - sameAtEnd - same, top};
}
