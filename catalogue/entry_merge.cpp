#include "catalogue/entry_merge.h"

#include "catalogue/list_alignment.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

// What one side made of an entry of the common version.
struct Fate {
    enum class Kind { Kept, Deleted, Edited };
    Kind kind = Kind::Kept;
    const ZipEntry* now = nullptr; // kept or edited: as that side has it now
};

// An entry that one side added, before the common entry numbered gap (or
// at the end when gap is the common version's length).
struct Addition {
    std::size_t gap = 0;
    const ZipEntry* entry = nullptr;
};

// One side's changes, entry by entry: what became of each common entry and
// what was added where, in that side's order.
struct SideChanges {
    std::vector<Fate> fates;
    std::vector<Addition> additions;
};

// The entries of the common version that are equal to each, in list order:
// a side's list cannot tell which of them it kept, deleted or edited.
// Grouped when first asked: most merges never ask.
class EqualCopies {
public:
    explicit EqualCopies(const EntryList& common) : common_(common) {}

    // Every entry equal to common[at], itself included, in list order.
    const std::vector<std::size_t>& Of(std::size_t at) const {
        if (groupOf_.empty()) {
            Group();
        }
        return groups_[groupOf_[at]];
    }

    // The first `most` other entries equal to common[at] that pass, in
    // list order.
    template <typename Passes>
    std::vector<std::size_t> First(std::size_t at, std::size_t most, const Passes& passes) const {
        std::vector<std::size_t> first;
        for (const std::size_t copy : Of(at)) {
            if (first.size() == most) {
                break;
            }
            if (copy != at && passes(copy)) {
                first.push_back(copy);
            }
        }
        return first;
    }

private:
    void Group() const {
        std::map<std::pair<std::string_view, std::string_view>, std::size_t> groups;
        groupOf_.resize(common_.size());
        for (std::size_t at = 0; at < common_.size(); ++at) {
            const auto [group, added] =
                groups.try_emplace({common_[at].ZipName, common_[at].ZipPath}, groups_.size());
            if (added) {
                groups_.emplace_back();
            }
            groupOf_[at] = group->second;
            groups_[group->second].push_back(at);
        }
    }

    const EntryList& common_;
    mutable std::vector<std::size_t> groupOf_;
    mutable std::vector<std::vector<std::size_t>> groups_;
};

// How many copies of an entry are tried as the one a side changed: each try
// aligns the lists again, so with many equal entries trying every one would
// cost the square of the list's length, or more. Of fewer copies, each is
// tried.
constexpr std::size_t MostCopiesTried = 8;

// Edit keeps the name or the path: an entry that does neither is another.
bool OneEditedFromOther(const ZipEntry& before, const ZipEntry& after) {
    return before.ZipName == after.ZipName || before.ZipPath == after.ZipPath;
}

// Where one side replaced the common entries [start, end) by its own
// [from, to): those of its entries that keep a name or a path of one of
// them, in order, are that entry edited (never the common entry numbered
// deleted); the rest were deleted or added.
void TakeReplacement(const EntryList& common, const EntryList& side, std::size_t start,
                     std::size_t end, std::size_t from, std::size_t to, std::size_t deleted,
                     SideChanges& changes) {
    const std::vector<std::size_t> edits =
        AlignInOrder(end - start, to - from, [&](std::size_t before, std::size_t after) {
            return start + before != deleted &&
                   OneEditedFromOther(common[start + before], side[from + after]);
        });
    std::size_t gap = start; // where the next addition goes
    std::size_t next = from;
    for (std::size_t at = start; at < end; ++at) {
        const std::size_t edit = edits[at - start];
        if (edit == list_alignment::Unpaired) {
            changes.fates[at] = {Fate::Kind::Deleted};
            continue;
        }
        for (; next < from + edit; ++next) {
            changes.additions.push_back({gap, &side[next]});
        }
        changes.fates[at] = {Fate::Kind::Edited, &side[next++]};
        gap = at + 1;
    }
    for (; next < to; ++next) {
        changes.additions.push_back({gap, &side[next]});
    }
}

// Of equal entries the alignment may keep any, and it keeps the first or
// the last it reaches: a side that edited every other one of many equal
// entries would read as deleting half of them in a row and adding the
// edited ones. Where the entries between two kept ones number more (or
// fewer) on one side than on the other, a kept entry with one that goes
// with it at the place that evens them is moved there, so that the
// entries between are read as edits of each other where they can be.
template <typename Same> void EvenStretches(std::vector<std::size_t>& places, const Same& same) {
    const auto nextKept = [&](std::size_t from) {
        while (from < places.size() && places[from] == list_alignment::Unpaired) {
            ++from;
        }
        return from;
    };
    std::size_t firstAt = 0; // of the entries between this kept one and the one before
    std::size_t firstTo = 0;
    for (std::size_t at = nextKept(0); at < places.size();) {
        const std::size_t next = nextKept(at + 1);
        const std::size_t to = places[at];
        const std::size_t evened = firstAt + (to - firstTo);
        if (evened != at && evened < next && same(evened, to)) {
            places[at] = list_alignment::Unpaired;
            places[evened] = to;
            at = evened;
        }
        firstAt = at + 1;
        firstTo = to + 1;
        at = next;
    }
}

// What one side changed; the common entry `changed`, if any, is taken as
// not kept, and when `deleted` as not edited either.
struct Reading {
    std::size_t changed = list_alignment::Unpaired;
    bool deleted = false;
};

SideChanges ChangesFrom(const EntryList& common, const EntryList& side, Reading reading = {}) {
    const auto same = [&](std::size_t before, std::size_t after) {
        return before != reading.changed && common[before] == side[after];
    };
    std::vector<std::size_t> places = AlignInOrder(common.size(), side.size(), same);
    EvenStretches(places, same);
    SideChanges changes{std::vector<Fate>(common.size()), {}};
    std::size_t at = 0;   // in the common version
    std::size_t from = 0; // in the side's
    while (at < common.size() || from < side.size()) {
        if (at < common.size() && places[at] == from) {
            changes.fates[at] = {Fate::Kind::Kept, &common[at]};
            ++at;
            ++from;
            continue;
        }
        std::size_t end = at;
        while (end < common.size() && places[end] == list_alignment::Unpaired) {
            ++end;
        }
        const std::size_t to = end < common.size() ? places[end] : side.size();
        TakeReplacement(common, side, at, end, from, to,
                        reading.deleted ? reading.changed : list_alignment::Unpaired, changes);
        at = end;
        from = to;
    }
    return changes;
}

// Both sides' additions in one stretch of the merged list: each once, in the
// order each side gives them, and where the two differ, theirs first.
void PutAdditions(const std::vector<const ZipEntry*>& theirs,
                  const std::vector<const ZipEntry*>& mine, EntryList& merged) {
    const std::vector<std::size_t> inMine =
        AlignInOrder(theirs.size(), mine.size(), [&](std::size_t their, std::size_t my) {
            return *theirs[their] == *mine[my];
        });
    std::size_t mineNext = 0;
    for (std::size_t their = 0; their < theirs.size(); ++their) {
        if (inMine[their] != list_alignment::Unpaired) {
            for (; mineNext < inMine[their]; ++mineNext) {
                merged.push_back(*mine[mineNext]);
            }
            ++mineNext; // the same as theirs
        }
        merged.push_back(*theirs[their]);
    }
    for (; mineNext < mine.size(); ++mineNext) {
        merged.push_back(*mine[mineNext]);
    }
}

// What the merged list holds for a common entry: nothing when it is gone,
// and none at all when the two sides changed it differently.
struct Outcome {
    bool conflict = false;
    const ZipEntry* entry = nullptr; // none: deleted
};

Outcome OutcomeOf(const Fate& their, const Fate& my) {
    if (their.kind == Fate::Kind::Kept) {
        return {false, my.kind == Fate::Kind::Deleted ? nullptr : my.now};
    }
    if (my.kind == Fate::Kind::Kept) {
        return {false, their.kind == Fate::Kind::Deleted ? nullptr : their.now};
    }
    if (their.kind == Fate::Kind::Deleted && my.kind == Fate::Kind::Deleted) {
        return {};
    }
    if (their.kind == Fate::Kind::Edited && my.kind == Fate::Kind::Edited &&
        *their.now == *my.now) {
        return {false, their.now};
    }
    return {true};
}

// How many common entries a side kept, and how many it edited.
std::pair<std::size_t, std::size_t> Kinds(const SideChanges& changes) {
    std::pair<std::size_t, std::size_t> kinds;
    for (const Fate& fate : changes.fates) {
        kinds.first += fate.kind == Fate::Kind::Kept ? 1 : 0;
        kinds.second += fate.kind == Fate::Kind::Edited ? 1 : 0;
    }
    return kinds;
}

// Whether a side deleted a common entry and added one that keeps the name
// or the path of a common entry: else no other reading of its changes can
// make an edit of what it added.
bool MayReadAsEdit(const EntryList& common, const SideChanges& changes) {
    const bool deletes =
        std::any_of(changes.fates.begin(), changes.fates.end(),
                    [](const Fate& fate) { return fate.kind == Fate::Kind::Deleted; });
    if (!deletes || changes.additions.empty()) {
        return false;
    }
    std::set<std::string_view> names;
    std::set<std::string_view> paths;
    for (const ZipEntry& entry : common) {
        names.insert(entry.ZipName);
        paths.insert(entry.ZipPath);
    }
    return std::any_of(changes.additions.begin(), changes.additions.end(),
                       [&](const Addition& addition) {
                           return names.count(addition.entry->ZipName) != 0 ||
                                  paths.count(addition.entry->ZipPath) != 0;
                       });
}

// Of equal entries, the alignment may keep one where keeping another would
// let an entry next to it be read as edited rather than deleted: a side
// that deleted one of two equal entries and edited its neighbour would
// otherwise lose the other too. Each deleted entry's first kept copies are
// tried as the deleted one, and the first reading that edits more is taken.
void PreferEdits(const EntryList& common, const EqualCopies& copies, const EntryList& side,
                 SideChanges& changes) {
    if (!MayReadAsEdit(common, changes)) {
        return;
    }
    auto kinds = Kinds(changes);
    for (std::size_t deleted = 0; deleted < common.size(); ++deleted) {
        if (changes.fates[deleted].kind != Fate::Kind::Deleted) {
            continue;
        }
        for (const std::size_t copy : copies.First(deleted, MostCopiesTried, [&](std::size_t copy) {
                 return changes.fates[copy].kind == Fate::Kind::Kept;
             })) {
            SideChanges again = ChangesFrom(common, side, {copy});
            const auto [kept, edited] = Kinds(again);
            if (kept == kinds.first && edited > kinds.second) {
                changes = std::move(again);
                kinds = {kept, edited};
                break;
            }
        }
    }
}

// Of equal entries, a side's list does not tell which one it deleted or
// edited. Where one side deleted what the other edited, each is aligned
// again with that deletion moved to one of the first equal entries, as long
// as it keeps and edits as many: the first that no longer deletes what the
// other edited is taken.
void MoveDeletionOffEdit(const EntryList& common, const EqualCopies& copies, std::size_t at,
                         const EntryList& deletingSide, SideChanges& deleting,
                         const EntryList& editingSide, SideChanges& editing) {
    for (const std::size_t equal :
         copies.First(at, MostCopiesTried, [](std::size_t) { return true; })) {
        if (editing.fates[equal].kind != Fate::Kind::Edited) {
            SideChanges again = ChangesFrom(common, deletingSide, {equal, true});
            if (again.fates[at].kind != Fate::Kind::Deleted && Kinds(again) == Kinds(deleting)) {
                deleting = std::move(again);
                return;
            }
        }
        if (deleting.fates[equal].kind != Fate::Kind::Edited) {
            SideChanges again = ChangesFrom(common, editingSide, {at, true});
            if (Kinds(again) == Kinds(editing)) {
                editing = std::move(again);
                return;
            }
        }
    }
}

// Of equal entries, each side may have deleted a different copy, which its
// list cannot tell from deleting the same one: read as the same deletion,
// counted once, so that the copy both sides kept one of stays. The keeping
// side is aligned again with its deletion moved onto the other side's, as
// long as it keeps and edits as many.
void MoveDeletionOntoOther(const EntryList& common, const EqualCopies& copies, std::size_t at,
                           const EntryList& keepingSide, SideChanges& keeping,
                           const SideChanges& deleting) {
    const std::vector<std::size_t>& equals = copies.Of(at);
    const bool deletedElsewhere = std::any_of(equals.begin(), equals.end(), [&](std::size_t equal) {
        return equal != at && keeping.fates[equal].kind == Fate::Kind::Deleted &&
               deleting.fates[equal].kind != Fate::Kind::Deleted;
    });
    if (!deletedElsewhere) {
        return;
    }
    SideChanges again = ChangesFrom(common, keepingSide, {at, true});
    if (again.fates[at].kind == Fate::Kind::Deleted && Kinds(again) == Kinds(keeping)) {
        keeping = std::move(again);
    }
}

} // namespace

EntryList EntriesOf(const ZipEntryTable& table) {
    EntryList entries;
    table.ForEachEntry([&](const ZipEntry& entry) { entries.push_back(entry); });
    return entries;
}

std::optional<EntryList> MergeEntries(const EntryList& common, const EntryList& theirs,
                                      const EntryList& mine) {
    const EqualCopies copies(common);
    SideChanges their = ChangesFrom(common, theirs);
    SideChanges my = ChangesFrom(common, mine);
    PreferEdits(common, copies, theirs, their);
    PreferEdits(common, copies, mine, my);
    for (std::size_t at = 0; at < common.size(); ++at) {
        const Fate::Kind theirKind = their.fates[at].kind;
        const Fate::Kind myKind = my.fates[at].kind;
        if (theirKind == Fate::Kind::Deleted && myKind == Fate::Kind::Edited) {
            MoveDeletionOffEdit(common, copies, at, theirs, their, mine, my);
        } else if (myKind == Fate::Kind::Deleted && theirKind == Fate::Kind::Edited) {
            MoveDeletionOffEdit(common, copies, at, mine, my, theirs, their);
        }
    }
    for (std::size_t at = 0; at < common.size(); ++at) {
        if (their.fates[at].kind == Fate::Kind::Deleted && my.fates[at].kind == Fate::Kind::Kept) {
            MoveDeletionOntoOther(common, copies, at, mine, my, their);
        }
    }
    EntryList merged;
    merged.reserve(std::max(theirs.size(), mine.size()));
    auto theirAddition = their.additions.begin();
    auto myAddition = my.additions.begin();
    std::vector<const ZipEntry*> theirRun;
    std::vector<const ZipEntry*> myRun;
    // Additions before an entry that stays, and those around entries gone
    // from the merged list, come as one stretch: a side that deleted an
    // entry and added one in its place may have put it either side of it.
    auto takeAdditionsAt = [&](std::size_t gap) {
        for (; theirAddition != their.additions.end() && theirAddition->gap == gap;
             ++theirAddition) {
            theirRun.push_back(theirAddition->entry);
        }
        for (; myAddition != my.additions.end() && myAddition->gap == gap; ++myAddition) {
            myRun.push_back(myAddition->entry);
        }
    };
    for (std::size_t at = 0;; ++at) {
        takeAdditionsAt(at);
        if (at == common.size()) {
            break;
        }
        const Outcome outcome = OutcomeOf(their.fates[at], my.fates[at]);
        if (outcome.conflict) {
            return std::nullopt; // the same entry changed differently on each side
        }
        if (outcome.entry) {
            PutAdditions(theirRun, myRun, merged);
            theirRun.clear();
            myRun.clear();
            merged.push_back(*outcome.entry);
        }
    }
    PutAdditions(theirRun, myRun, merged);
    return merged;
}
