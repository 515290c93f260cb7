#pragma once

#include "platform/file_system.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

using CopyNaming = std::function<std::string(const FoundMark&)>;
using MarkRemoval = std::function<void(const FoundMark&)>;

// The copy keeps its own name (nameCopy answers the one it is kept under,
// the mark's when it can have no other), and the mark goes once it has one.
inline std::string Unmark(const FoundMark& found, const CopyNaming& nameCopy,
                          const MarkRemoval& removeMark) {
    std::string keptAs = nameCopy(found);
    if (keptAs != found.marker) {
        removeMark(found);
    }
    return keptAs;
}

// What a start does with such a mark, on both desktops: takes the writers'
// lock, so that a save another Tarnwell is making meanwhile is neither mixed
// with the copy nor undone by it, gives the copy its own name again, keeps
// what the file holds now as a backup (a program that takes no lock may have
// saved it since), puts the file back from the marked copy only once that
// backup is made, and then, put back or not, removes the mark, so that a
// later save is never undone by it.
inline std::optional<UnfinishedWrite>
PutBackFromMark(const std::optional<FoundMark>& found, const std::function<SaveLockRequest()>& lock,
                const std::function<KeptBackup()>& keepCurrent,
                const std::function<std::optional<std::string>(const FoundMark&)>& putBack,
                const CopyNaming& nameCopy, const MarkRemoval& removeMark) {
    if (!found) {
        return std::nullopt;
    }
    const SaveLockRequest held = lock();
    // Named before the backup of the file is made, which takes the next
    // free backup name: never the copy's own.
    const std::string copy = nameCopy(*found);
    std::optional<std::string> problem;
    std::optional<std::string> currentKeptAs;
    std::optional<std::string> currentNotKept;
    switch (held.outcome) {
    case SaveLockRequest::Outcome::Held:
        if (KeptBackup kept = keepCurrent(); kept.name) {
            currentKeptAs = std::move(kept.name);
            problem = putBack(*found);
        } else {
            currentNotKept = std::move(kept.problem);
            problem = currentNotKept;
        }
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
    if (copy != found->marker) {
        removeMark(*found);
    }
    return UnfinishedWrite{copy, problem, currentKeptAs, currentNotKept};
}

// The mark made last of those found: the one a start puts back. Of marks
// made at one instant, the one found last.
inline std::optional<FoundMark> LatestMark(const std::vector<FoundMark>& marks) {
    std::optional<FoundMark> latest;
    for (const FoundMark& mark : marks) {
        if (!latest || mark.markedAt >= latest->markedAt) {
            latest = mark;
        }
    }
    return latest;
}

// What a save under the writers' lock does with the marks its listing
// found, on both desktops: ends each, the latest first (see
// FileSystem::EndUnfinishedWrites), and answers the names their copies are
// kept under.
inline std::vector<std::string> EndMarks(std::vector<FoundMark> marks, const CopyNaming& nameCopy,
                                         const MarkRemoval& removeMark) {
    std::stable_sort(marks.begin(), marks.end(), [](const FoundMark& one, const FoundMark& other) {
        return one.markedAt > other.markedAt;
    });
    std::vector<std::string> kept;
    for (const FoundMark& found : marks) {
        const std::string keptAs = Unmark(found, nameCopy, removeMark);
        if (keptAs != found.marker) {
            kept.push_back(keptAs);
        }
    }
    return kept;
}
