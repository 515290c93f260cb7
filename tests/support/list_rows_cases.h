#pragma once

#include <ostream>
#include <string>
#include <vector>

// Changes of a list of 1000 rows whose row 500 is at the top, as the
// commands make them; each desktop's tests show them on its own list.

inline std::vector<std::string> Rows(int count) {
    std::vector<std::string> rows;
    for (int row = 0; row < count; ++row) {
        rows.push_back("Archive " + std::to_string(row));
    }
    return rows;
}

struct RowsChange {
    std::string name;
    int removedAt; // the row taken out, or -1
    int addedAt;   // where "New" goes in, or -1
    int topAfter;  // the row at the top was 500
};

inline void PrintTo(const RowsChange& c, std::ostream* out) {
    *out << c.name;
}

// The rows the list is to show after the change.
inline std::vector<std::string> Changed(std::vector<std::string> rows, const RowsChange& c) {
    if (c.removedAt >= 0) {
        rows.erase(rows.begin() + c.removedAt);
    }
    if (c.addedAt >= 0) {
        rows.insert(rows.begin() + c.addedAt, "New");
    }
    return rows;
}

inline const std::vector<RowsChange>& RowsChanges() {
    static const std::vector<RowsChange> changes = {
        {.name = "deleted_below_the_top", .removedAt = 700, .addedAt = -1, .topAfter = 500},
        {.name = "deleted_above_the_top", .removedAt = 100, .addedAt = -1, .topAfter = 499},
        {.name = "the_top_row_deleted", .removedAt = 500, .addedAt = -1, .topAfter = 500},
        {.name = "added_at_the_end", .removedAt = -1, .addedAt = 1000, .topAfter = 500},
        {.name = "edited_above_the_top", .removedAt = 100, .addedAt = 100, .topAfter = 500},
        {.name = "nothing_changed", .removedAt = -1, .addedAt = -1, .topAfter = 500},
    };
    return changes;
}
