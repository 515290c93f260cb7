#pragma once

#include "platform/file_system.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The mark of a write over a file that a process left unfinished, as a
// runtime finds it: the mark's own name, the name the copy was made with,
// and when it was marked (the latest mark is the one to put back).
struct FoundMark {
    std::string marker;
    std::string copy;
    std::uint64_t markedAt = 0;
};

// What a start does with such a mark, on both desktops: puts the file back
// from the marked copy, and then, put back or not, gives the copy its own
// name again and removes the mark, so that a later save is never undone by
// it. unmark answers the name the copy is kept under.
inline std::optional<UnfinishedWrite>
PutBackFromMark(const std::optional<FoundMark>& found,
                const std::function<std::optional<std::string>(const FoundMark&)>& putBack,
                const std::function<std::string(const FoundMark&)>& unmark) {
    if (!found) {
        return std::nullopt;
    }
    const std::optional<std::string> problem = putBack(*found);
    return UnfinishedWrite{unmark(*found), problem};
}
