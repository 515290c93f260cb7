#pragma once

#include "platform/file_system.h"

#include <chrono>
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

// How long a start waits for the writers' lock before it puts a file back.
inline constexpr std::chrono::seconds PutBackLockWait{2};

// What a start does with such a mark, on both desktops: takes the writers'
// lock, so that a save another Tarnwell is making meanwhile is neither mixed
// with the copy nor undone by it, puts the file back from the marked copy,
// and then, put back or not, gives the copy its own name again and removes
// the mark, so that a later save is never undone by it. unmark answers the
// name the copy is kept under.
inline std::optional<UnfinishedWrite>
PutBackFromMark(const std::optional<FoundMark>& found, const std::function<SaveLockRequest()>& lock,
                const std::function<std::optional<std::string>(const FoundMark&)>& putBack,
                const std::function<std::string(const FoundMark&)>& unmark) {
    if (!found) {
        return std::nullopt;
    }
    const SaveLockRequest held = lock();
    std::optional<std::string> problem;
    switch (held.outcome) {
    case SaveLockRequest::Outcome::Held:
        problem = putBack(*found);
        break;
    case SaveLockRequest::Outcome::NoFile:
        problem = "there is no file to put back";
        break;
    case SaveLockRequest::Outcome::Busy:
        problem = "another program held its writers' lock";
        break;
    case SaveLockRequest::Outcome::Failed:
        problem = held.problem;
        break;
    }
    return UnfinishedWrite{unmark(*found), problem};
}
