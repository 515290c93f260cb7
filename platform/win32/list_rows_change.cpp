/*
 * Trims the rows alike at both ends, which leaves one run to delete and one to insert, and picks
 * the top row to show afterwards.
 */
#include "platform/win32/list_rows_change.h"

ListRowsChange ChangeListRows(const std::vector<std::string>& shown,
                              const std::vector<std::string>& wanted, std::size_t shownTop) {
    const std::size_t before = shown.size();
    const std::size_t after = wanted.size();
    std::size_t same = 0; // rows alike at the start
    while (same < before && same < after && shown[same] == wanted[same]) {
        ++same;
    }
    std::size_t sameAtEnd = 0;
    // Stops at same, so no row counts twice: a, a to a, a, a inserts one row at 2.
    while (sameAtEnd < before - same && sameAtEnd < after - same &&
           shown[before - 1 - sameAtEnd] == wanted[after - 1 - sameAtEnd]) {
        ++sameAtEnd;
    }
    // A top row in the alike end moves with it: 10 rows becoming 12, 4 alike at the end, turn top
    // 7 into 9.
    const std::size_t top = before == 0                      ? 0
                            : shownTop < same                ? shownTop
                            : shownTop >= before - sameAtEnd ? shownTop - before + after
                                                             : same;
    return {same, before - sameAtEnd - same, after - sameAtEnd - same, top};
}
