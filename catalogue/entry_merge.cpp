#include "catalogue/entry_merge.h"

#include <algorithm>
#include <cstdint>

namespace {

// For each entry of the common version, where the same entry stands in the
// other version, along a longest run of entries the two share in order; -1
// where it has gone or was changed.
std::vector<int> SharedPlaces(const EntryList& common, const EntryList& other) {
    const std::size_t rows = common.size() + 1;
    const std::size_t columns = other.size() + 1;
    // longest[i][j]: the longest shared run of common[i..] and other[j..].
    std::vector<std::uint16_t> longest(rows * columns, 0);
    for (std::size_t i = common.size(); i-- > 0;) {
        for (std::size_t j = other.size(); j-- > 0;) {
            longest[i * columns + j] =
                common[i] == other[j]
                    ? static_cast<std::uint16_t>(longest[(i + 1) * columns + j + 1] + 1)
                    : std::max(longest[(i + 1) * columns + j], longest[i * columns + j + 1]);
        }
    }
    std::vector<int> places(common.size(), -1);
    for (std::size_t i = 0, j = 0; i < common.size() && j < other.size();) {
        if (common[i] == other[j]) {
            places[i++] = static_cast<int>(j++);
        } else if (longest[(i + 1) * columns + j] >= longest[i * columns + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return places;
}

// A stretch of the common version that one side replaced: [start, end) of
// the common entries, by [from, to) of its own. An addition replaces an
// empty stretch.
struct Change {
    std::size_t start = 0;
    std::size_t end = 0;
    EntryList::const_iterator from;
    EntryList::const_iterator to;

    bool IsAddition() const { return start == end; }
    bool Puts(const Change& other) const { // the same entries in its place
        return std::equal(from, to, other.from, other.to);
    }
};

std::vector<Change> ChangesFrom(const EntryList& common, const EntryList& other) {
    const std::vector<int> places = SharedPlaces(common, other);
    std::vector<Change> changes;
    std::size_t start = 0;
    std::size_t from = 0;
    for (std::size_t kept = 0; kept <= common.size(); ++kept) {
        if (kept < common.size() && places[kept] < 0) {
            continue;
        }
        const std::size_t keptAt =
            kept < common.size() ? static_cast<std::size_t>(places[kept]) : other.size();
        if (start < kept || from < keptAt) {
            changes.push_back({start, kept, other.begin() + static_cast<std::ptrdiff_t>(from),
                               other.begin() + static_cast<std::ptrdiff_t>(keptAt)});
        }
        start = kept + 1;
        from = keptAt + 1;
    }
    return changes;
}

} // namespace

EntryList EntriesOf(const ZipEntryTable& table) {
    EntryList entries;
    table.ForEachEntry([&](const ZipEntry& entry) { entries.push_back(entry); });
    return entries;
}

std::optional<EntryList> MergeEntries(const EntryList& common, const EntryList& theirs,
                                      const EntryList& mine) {
    const std::vector<Change> theirChanges = ChangesFrom(common, theirs);
    const std::vector<Change> myChanges = ChangesFrom(common, mine);
    EntryList merged;
    std::size_t at = 0; // in the common version: all before it is merged
    auto put = [&](const Change& change) {
        merged.insert(merged.end(), common.begin() + static_cast<std::ptrdiff_t>(at),
                      common.begin() + static_cast<std::ptrdiff_t>(change.start));
        merged.insert(merged.end(), change.from, change.to);
        at = change.end;
    };
    auto t = theirChanges.begin();
    auto m = myChanges.begin();
    while (t != theirChanges.end() || m != myChanges.end()) {
        const bool theirsLeft = t != theirChanges.end();
        const bool mineLeft = m != myChanges.end();
        if (theirsLeft && mineLeft && t->IsAddition() && m->IsAddition() && t->start == m->start) {
            // Both added entries here: each once, in both sides' order, and
            // where they differ, theirs first.
            const EntryList theirRun(t->from, t->to);
            const EntryList myRun(m->from, m->to);
            const std::vector<int> inMine = SharedPlaces(theirRun, myRun);
            put(Change{t->start, t->end, t->from, t->from}); // what comes before
            std::size_t mineNext = 0;
            for (std::size_t their = 0; their < theirRun.size(); ++their) {
                if (inMine[their] >= 0) {
                    const auto shared = static_cast<std::size_t>(inMine[their]);
                    merged.insert(merged.end(),
                                  myRun.begin() + static_cast<std::ptrdiff_t>(mineNext),
                                  myRun.begin() + static_cast<std::ptrdiff_t>(shared));
                    mineNext = shared + 1;
                }
                merged.push_back(theirRun[their]);
            }
            merged.insert(merged.end(), myRun.begin() + static_cast<std::ptrdiff_t>(mineNext),
                          myRun.end());
            ++t;
            ++m;
        } else if (!mineLeft || (theirsLeft && t->end <= m->start)) {
            put(*t++);
        } else if (!theirsLeft || m->end <= t->start) {
            put(*m++);
        } else if (t->start == m->start && t->end == m->end && t->Puts(*m)) {
            put(*t++); // the same change on both sides
            ++m;
        } else {
            return std::nullopt; // the same entries changed differently on each side
        }
    }
    merged.insert(merged.end(), common.begin() + static_cast<std::ptrdiff_t>(at), common.end());
    return merged;
}
