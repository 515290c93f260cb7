#include "catalogue/entry_merge.h"

#include "catalogue/list_alignment.h"

#include <algorithm>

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

// What one side changed; the common entry `changed`, if any, is taken as
// not kept, and when `deleted` as not edited either.
struct Reading {
    std::size_t changed = list_alignment::Unpaired;
    bool deleted = false;
};

SideChanges ChangesFrom(const EntryList& common, const EntryList& side, Reading reading = {}) {
    const std::vector<std::size_t> places =
        AlignInOrder(common.size(), side.size(), [&](std::size_t before, std::size_t after) {
            return before != reading.changed && common[before] == side[after];
        });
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

// Of equal entries, the alignment may keep one where keeping another would
// let an entry next to it be read as edited rather than deleted: a side
// that deleted one of two equal entries and edited its neighbour would
// otherwise lose the other too. Each deleted entry's kept copies are tried
// as the deleted one, and the first reading that edits more is taken.
void PreferEdits(const EntryList& common, const EntryList& side, SideChanges& changes) {
    for (std::size_t deleted = 0; deleted < common.size(); ++deleted) {
        if (changes.fates[deleted].kind != Fate::Kind::Deleted) {
            continue;
        }
        for (std::size_t copy = 0; copy < common.size(); ++copy) {
            if (copy == deleted || changes.fates[copy].kind != Fate::Kind::Kept ||
                common[copy] != common[deleted]) {
                continue;
            }
            SideChanges again = ChangesFrom(common, side, {copy});
            const auto [kept, edited] = Kinds(again);
            if (kept == Kinds(changes).first && edited > Kinds(changes).second) {
                changes = std::move(again);
                break;
            }
        }
    }
}

// Of equal entries, a side's list does not tell which one it deleted or
// edited. Where one side deleted what the other edited, each is aligned
// again with that deletion moved to another equal entry, as long as it
// keeps and edits as many: the first that no longer deletes what the other
// edited is taken.
void MoveDeletionOffEdit(const EntryList& common, std::size_t at, const EntryList& deletingSide,
                         SideChanges& deleting, const EntryList& editingSide,
                         SideChanges& editing) {
    for (std::size_t equal = 0; equal < common.size(); ++equal) {
        if (equal == at || common[equal] != common[at]) {
            continue;
        }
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
void MoveDeletionOntoOther(const EntryList& common, std::size_t at, const EntryList& keepingSide,
                           SideChanges& keeping, const SideChanges& deleting) {
    bool deletedElsewhere = false;
    for (std::size_t equal = 0; equal < common.size() && !deletedElsewhere; ++equal) {
        deletedElsewhere = equal != at && common[equal] == common[at] &&
                           keeping.fates[equal].kind == Fate::Kind::Deleted &&
                           deleting.fates[equal].kind != Fate::Kind::Deleted;
    }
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
    SideChanges their = ChangesFrom(common, theirs);
    SideChanges my = ChangesFrom(common, mine);
    PreferEdits(common, theirs, their);
    PreferEdits(common, mine, my);
    for (std::size_t at = 0; at < common.size(); ++at) {
        const Fate::Kind theirKind = their.fates[at].kind;
        const Fate::Kind myKind = my.fates[at].kind;
        if (theirKind == Fate::Kind::Deleted && myKind == Fate::Kind::Edited) {
            MoveDeletionOffEdit(common, at, theirs, their, mine, my);
        } else if (myKind == Fate::Kind::Deleted && theirKind == Fate::Kind::Edited) {
            MoveDeletionOffEdit(common, at, mine, my, theirs, their);
        }
    }
    for (std::size_t at = 0; at < common.size(); ++at) {
        if (their.fates[at].kind == Fate::Kind::Deleted && my.fates[at].kind == Fate::Kind::Kept) {
            MoveDeletionOntoOther(common, at, mine, my, their);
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
