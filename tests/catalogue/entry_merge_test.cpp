/*
 * Tests the three-way merge of entry lists and the alignment beneath it. A table of small cases
 * fixes the expected result by hand. Random cases then start from a common list and known changes,
 * build both sides' lists from them, and judge the merge against those changes. Equal entries make
 * a list ambiguous, so the judge tries the possible readings of each side: a merged list must fit
 * at least one pair of readings, and a refusal is right only if all pairs conflict. The alignment
 * is compared with a plain table computation of the longest common run.
 */
#include "catalogue/entry_merge.h"

#include "catalogue/list_alignment.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// Entries by name, each at a path of its own name: "B" is at "b.zip" unless
// written "B=other.zip".
EntryList Entries(std::initializer_list<std::string> names) {
    // Splits at the first '='. "Bee=B.zip" gives the name "Bee" at the path "B.zip", which is how
    // the table writes a rename of B that keeps its archive.
    EntryList entries;
    for (const std::string& name : names) {
        const std::size_t equals = name.find('=');
        entries.push_back(equals == std::string::npos
                              ? ZipEntry{name, name + ".zip"}
                              : ZipEntry{name.substr(0, equals), name.substr(equals + 1)});
    }
    return entries;
}

// "A B=moved.zip", or "refused".
std::string Text(const std::optional<EntryList>& entries) {
    // A refusal and an empty result must not look alike: no list gives "refused", an empty list
    // gives an empty text.
    if (!entries) {
        return "refused";
    }
    std::string text;
    for (const ZipEntry& entry : *entries) {
        // The path is written only when it is not the name plus ".zip", the reverse of Entries.
        // {"B", "moved.zip"} becomes "B=moved.zip", and a failed table case reads like its own
        // source.
        text += (text.empty() ? "" : " ") + entry.ZipName +
                (entry.ZipPath == entry.ZipName + ".zip" ? "" : "=" + entry.ZipPath);
    }
    return text;
}

// The list both sides started from, what each side has now, and the one merged list expected.
struct MergeCase {
    std::string name;
    EntryList common;
    EntryList theirs;
    EntryList mine;
    std::optional<EntryList> merged; // none: both changed the same entries
};

// Lets GoogleTest print the case name in place of the bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, KeepsBothSidesChangesInListOrder) {
    const MergeCase& c = GetParam();
    // Both sides are compared as text, so a failure shows two short lines and a refusal can be
    // compared like any other result.
    EXPECT_EQ(Text(MergeEntries(c.common, c.theirs, c.mine)), Text(c.merged));
}

// The cases fix these rules. Additions at the same place come with theirs first: A T and A M give
// A T M. An addition made by both appears once and keeps its neighbours: T N U and M N give T M N
// U. Two different changes to one entry are refused, a deletion against an edit included. Of equal
// entries, the reading without a conflict wins: from A A, their A A=x.zip and my single A give
// A=x.zip, my deletion being taken as the first A.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(MergeCase{.name = "nothing_changed",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B"}),
                              .mine = Entries({"A", "B"}),
                              .merged = Entries({"A", "B"})},
                    MergeCase{.name = "only_mine_changed",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B"}),
                              .mine = Entries({"B", "C"}),
                              .merged = Entries({"B", "C"})},
                    MergeCase{.name = "only_theirs_changed",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B=moved.zip", "D"}),
                              .mine = Entries({"A", "B"}),
                              .merged = Entries({"A", "B=moved.zip", "D"})},
                    MergeCase{.name = "each_added_one_at_the_end",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "T"}),
                              .mine = Entries({"A", "M"}),
                              .merged = Entries({"A", "T", "M"})},
                    MergeCase{.name = "each_added_one_to_an_empty_catalogue",
                              .common = {},
                              .theirs = Entries({"T"}),
                              .mine = Entries({"M"}),
                              .merged = Entries({"T", "M"})},
                    MergeCase{.name = "both_added_the_same_entry",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "N"}),
                              .mine = Entries({"A", "N", "M"}),
                              .merged = Entries({"A", "N", "M"})},
                    MergeCase{.name = "they_added_more_around_the_same_addition",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "X", "N"}),
                              .mine = Entries({"A", "N"}),
                              .merged = Entries({"A", "X", "N"})},
                    MergeCase{.name = "I_added_more_before_the_same_addition",
                              .common = Entries({"A"}),
                              .theirs = Entries({"A", "N"}),
                              .mine = Entries({"A", "M", "N"}),
                              .merged = Entries({"A", "M", "N"})},
                    MergeCase{.name = "each_added_around_a_shared_addition",
                              .common = {},
                              .theirs = Entries({"T", "N", "U"}),
                              .mine = Entries({"M", "N"}),
                              .merged = Entries({"T", "M", "N", "U"})},
                    MergeCase{.name = "they_deleted_one_I_added_one",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "B", "C", "M"}),
                              .merged = Entries({"A", "C", "M"})},
                    MergeCase{.name = "they_edited_one_I_deleted_another",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "B", "C=new.zip"}),
                              .mine = Entries({"B", "C"}),
                              .merged = Entries({"B", "C=new.zip"})},
                    MergeCase{.name = "my_add_filled_an_earlier_deletions_place",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "B", "C", "T"}),
                              .mine = Entries({"A", "M", "C"}),
                              .merged = Entries({"A", "M", "C", "T"})},
                    MergeCase{.name = "both_deleted_the_same_entry",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "C", "M"}),
                              .merged = Entries({"A", "C", "M"})},
                    MergeCase{.name = "both_made_the_same_edit",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A=x.zip", "B"}),
                              .mine = Entries({"A=x.zip", "B"}),
                              .merged = Entries({"A=x.zip", "B"})},
                    MergeCase{.name = "both_edited_one_entry_differently",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A=x.zip", "B"}),
                              .mine = Entries({"A=y.zip", "B"}),
                              .merged = std::nullopt},
                    MergeCase{.name = "they_deleted_what_I_edited",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "Bee=B.zip", "C"}),
                              .merged = std::nullopt},
                    MergeCase{.name = "I_deleted_the_last_they_added_after_it",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B", "T"}),
                              .mine = Entries({"A"}),
                              .merged = Entries({"A", "T"})},
                    MergeCase{.name = "they_edited_the_first_I_added_before_it",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A=x.zip", "B"}),
                              .mine = Entries({"M", "A", "B"}),
                              .merged = Entries({"M", "A=x.zip", "B"})},
                    MergeCase{.name = "one_of_two_alike_entries_deleted",
                              .common = Entries({"A", "A"}),
                              .theirs = Entries({"A", "A", "T"}),
                              .mine = Entries({"A"}),
                              .merged = Entries({"A", "T"})},
                    MergeCase{.name = "they_deleted_two_I_deleted_the_first_of_them",
                              .common = Entries({"C0", "C1", "C2"}),
                              .theirs = Entries({"C2"}),
                              .mine = Entries({"C1", "C2"}),
                              .merged = Entries({"C2"})},
                    MergeCase{.name = "they_put_two_in_the_place_of_one_I_deleted",
                              .common = Entries({"C0"}),
                              .theirs = Entries({"T1", "T2"}),
                              .mine = {},
                              .merged = Entries({"T1", "T2"})},
                    MergeCase{.name = "they_added_two_first_I_edited_the_first",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"X", "Y", "A", "B"}),
                              .mine = Entries({"A=x.zip", "B"}),
                              .merged = Entries({"X", "Y", "A=x.zip", "B"})},
                    MergeCase{.name = "I_added_first_they_added_last",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B", "T"}),
                              .mine = Entries({"M", "A", "B"}),
                              .merged = Entries({"M", "A", "B", "T"})},
                    MergeCase{.name = "they_deleted_one_I_put_another_in_its_place",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "C"}),
                              .mine = Entries({"A", "M", "C"}),
                              .merged = Entries({"A", "M", "C"})},
                    MergeCase{.name = "they_put_another_in_the_place_of_one_I_edited",
                              .common = Entries({"A", "B", "C"}),
                              .theirs = Entries({"A", "T", "C"}),
                              .mine = Entries({"A", "B=new.zip", "C"}),
                              .merged = std::nullopt},
                    MergeCase{.name = "I_renamed_one_they_moved_its_archive",
                              .common = Entries({"A", "B"}),
                              .theirs = Entries({"A", "B=moved.zip"}),
                              .mine = Entries({"A", "Bee=B.zip"}),
                              .merged = std::nullopt},
                    MergeCase{.name = "they_edited_one_of_two_alike_I_deleted_the_other",
                              .common = Entries({"A", "B", "A"}),
                              .theirs = Entries({"A", "B", "A=x.zip"}),
                              .mine = Entries({"B", "A"}),
                              .merged = Entries({"B", "A=x.zip"})},
                    MergeCase{.name = "they_edited_the_second_of_two_alike_I_deleted_one",
                              .common = Entries({"A", "A"}),
                              .theirs = Entries({"A", "A=x.zip"}),
                              .mine = Entries({"A"}),
                              .merged = Entries({"A=x.zip"})},
                    MergeCase{.name = "each_deleted_the_first_of_two_alike_I_edited_between",
                              .common = Entries({"A", "B", "A"}),
                              .theirs = Entries({"B", "A", "T"}),
                              .mine = Entries({"M", "B=x.zip", "A", "N"}),
                              .merged = Entries({"M", "B=x.zip", "A", "T", "N"})},
                    MergeCase{.name = "both_deleted_one_of_two_alike",
                              .common = Entries({"A", "A", "B"}),
                              .theirs = Entries({"A", "B"}),
                              .mine = Entries({"A", "B", "M"}),
                              .merged = Entries({"A", "B", "M"})},
                    MergeCase{.name = "both_deleted_one_of_two_alike_they_added_first",
                              .common = Entries({"A", "A", "B"}),
                              .theirs = Entries({"T", "A", "B"}),
                              .mine = Entries({"A", "B"}),
                              .merged = Entries({"T", "A", "B"})},
                    MergeCase{.name = "both_deleted_one_of_two_alike_each_added",
                              .common = Entries({"A", "A", "B"}),
                              .theirs = Entries({"T", "A", "B"}),
                              .mine = Entries({"A", "M", "B"}),
                              .merged = Entries({"T", "A", "M", "B"})},
                    // Read as deleting three alike and adding three, their
                    // edits took my deletion for the same one.
                    MergeCase{.name = "they_edited_every_other_of_many_alike_I_deleted_one",
                              .common = Entries({"A", "A", "A", "A", "A", "A"}),
                              .theirs = Entries({"B=A.zip", "A", "C=A.zip", "A", "D=A.zip", "A"}),
                              .mine = Entries({"A", "A", "A", "A", "A"}),
                              .merged = Entries({"B=A.zip", "A", "C=A.zip", "A", "D=A.zip"})}));

// Random three-way cases, each side one to three changes from a common list
// that may hold two equal entries; some changes made on both sides alike.
// What each side did is known here, so the merge is checked against it.

// One change to the common list: deleted, edited (the name or the path
// kept), replaced by another entry, or an entry added before entry `gap`.
struct Change {
    // Make turns a random number from 0 to 3 into a Kind and uses 3 for an empty list, so the
    // order matters and Add must stay last.
    enum class Kind { Delete, Edit, Replace, Add };
    Kind kind = Kind::Add;
    // An index into the common list, not into the side's changed list, so earlier changes do not
    // shift it. Add leaves it at 0 and it is not read.
    std::size_t target = 0; // the entry deleted, edited or replaced
    // Runs from 0 to the size of the common list, where the size itself means the end. Delete and
    // Edit do not use it.
    std::size_t gap = 0;    // where an added or replacing entry goes
    ZipEntry value;         // the edited, replacing or added entry
};
using Changes = std::vector<Change>;

// What a side's changes made of each common entry (none: deleted), and
// what they added before each.
struct Outcome {
    // Keeps a slot for a deleted entry, so index n means the same common entry on both sides and
    // the two outcomes can be compared slot by slot.
    std::vector<std::optional<ZipEntry>> entries;
    std::vector<EntryList> added; // one more than entries: the end
};

// Turns changes into an outcome, or into nothing if two of them hit the same entry. In {A, B},
// replacing B by X at gap 1 gives the entries {A, none} and X added before slot 1, which lists as
// A X.
std::optional<Outcome> Apply(const EntryList& common, const Changes& changes) {
    Outcome outcome{{common.begin(), common.end()}, std::vector<EntryList>(common.size() + 1)};
    std::vector<bool> touched(common.size(), false);
    for (const Change& change : changes) {
        if (change.kind != Change::Kind::Add) {
            if (touched[change.target]) {
                return std::nullopt; // one change to an entry on each side
            }
            touched[change.target] = true;
            // An edit keeps the slot filled with its new value. Delete and Replace both empty it;
            // a Replace then adds its new entry through the gap below.
            outcome.entries[change.target] =
                change.kind == Change::Kind::Edit ? std::optional(change.value) : std::nullopt;
        }
        if (change.kind == Change::Kind::Replace || change.kind == Change::Kind::Add) {
            // Several additions to one gap stay in the order of the changes.
            outcome.added[change.gap].push_back(change.value);
        }
    }
    return outcome;
}

// Writes an outcome out as the list a user would see: before each slot what was added there, then
// the entry if it is still present.
EntryList ListOf(const Outcome& outcome) {
    EntryList list;
    // Goes one step past the last entry on purpose, because the last element of added holds what
    // comes at the end. The check on the index below keeps that extra step from reading an entry.
    for (std::size_t at = 0; at <= outcome.entries.size(); ++at) {
        list.insert(list.end(), outcome.added[at].begin(), outcome.added[at].end());
        if (at < outcome.entries.size() && outcome.entries[at]) {
            list.push_back(*outcome.entries[at]);
        }
    }
    return list;
}

// Counts equal entries so that lists can be compared without regard to order: {A, A, B} gives 2
// for A and 1 for B. A set would miss a lost or doubled copy.
std::map<std::pair<std::string, std::string>, int> Counts(const EntryList& list) {
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const ZipEntry& entry : list) {
        ++counts[{entry.ZipName, entry.ZipPath}];
    }
    return counts;
}

// Every reading of a side's changes that gives its list: a change to one of
// two equal entries might as well have been to the other. With
// editsAsAdditions, an edit of one of two equal entries may also be a
// deletion of either and the edited entry added: a merge may take it so.
// The entries added are what the list holds besides the common ones, each
// put at the first place it may have: next to entries the side deleted it
// may as well have been on their other side, and a merge cannot tell.
std::vector<Outcome> Readings(const EntryList& common, const Changes& changes,
                              bool editsAsAdditions) {
    // Apply must succeed here. RandomCase ensures it by dropping a change that hits an entry for
    // the second time.
    const EntryList list = ListOf(*Apply(common, changes));
    std::vector<Outcome> readings;
    // The assumption being tried: what became of each common entry. vary changes it in place and
    // take reads it, so vary must restore a slot before it tries another.
    std::vector<std::optional<ZipEntry>> entries(common.begin(), common.end());
    // The list read against what became of each common entry.
    const auto take = [&] {
        Outcome reading{entries, std::vector<EntryList>(common.size() + 1)};
        // The first common entry not yet passed. It only moves forward, so common entries are
        // matched in list order.
        std::size_t at = 0;
        for (const ZipEntry& entry : list) {
            std::size_t shown = at;
            // Skips entries assumed deleted, which cannot appear in the list, to reach the next
            // one that should.
            while (shown < entries.size() && !entries[shown]) {
                ++shown;
            }
            if (shown < entries.size() && *entries[shown] == entry) {
                at = shown + 1;
            } else {
                // Filed under at and not under shown, which is the first place it may have. With B
                // deleted from A B C and the list A M C, M goes to gap 1, before the missing B,
                // although gap 2 would give the same list.
                reading.added[at].push_back(entry);
            }
        }
        // The reading stands only if no entry assumed present is left over. From A B A and the
        // list B A, assuming the last A deleted puts B among the additions and matches the first
        // A; the common B then remains unmatched, and the reading is dropped.
        if (std::all_of(entries.begin() + static_cast<std::ptrdiff_t>(at), entries.end(),
                        [](const std::optional<ZipEntry>& entry) { return !entry; })) {
            readings.push_back(std::move(reading));
        }
    };
    // Places the changes one by one on the entries they may have hit and goes on to the next
    // change for each choice. The lambda is handed itself as an argument because it cannot call
    // itself by name.
    const auto vary = [&](auto& self, std::size_t next) -> void {
        // All changes are placed. The same reading may be recorded twice, as when two equal
        // entries are both deleted in either order, but repeats do not alter an "each" or a "some"
        // verdict.
        if (next == changes.size()) {
            take();
            return;
        }
        const Change& change = changes[next];
        // An addition touches no common entry. take finds it in the list by itself.
        if (change.kind == Change::Kind::Add) {
            self(self, next + 1);
            return;
        }
        // Counted in the untouched common list, so the number stays the same while entries are
        // being varied.
        const auto copies = std::count(common.begin(), common.end(), common[change.target]);
        for (std::size_t target = 0; target < common.size(); ++target) {
            // The second test works because a changed slot is either empty or holds a freshly made
            // value, and so never equals its common entry.
            if (common[target] != common[change.target] || entries[target] != common[target]) {
                continue; // another entry, or one changed already
            }
            entries[target] =
                change.kind == Change::Kind::Edit ? std::optional(change.value) : std::nullopt;
            self(self, next + 1);
            if (editsAsAdditions && change.kind == Change::Kind::Edit && copies > 1) {
                // The other way to take an edit: this copy was deleted. The list still holds the
                // edited entry, so take finds no slot for it and counts it as added.
                entries[target].reset();
                self(self, next + 1);
            }
            // Undoes the choice before the next copy is tried. Without this, one change would be
            // applied to two entries.
            entries[target] = common[target];
        }
    };
    vary(vary, 0);
    return readings;
}

// Whether part can be had from whole by leaving entries out. Taking the earliest match is enough,
// since it leaves the most room for the entries that follow. An empty part always fits.
bool IsSubsequence(const EntryList& part, const EntryList& whole) {
    auto at = whole.begin();
    for (const ZipEntry& entry : part) {
        at = std::find(at, whole.end(), entry);
        if (at == whole.end()) {
            return false;
        }
        // Steps past the match so that one entry cannot serve twice: {A, A} is not found in {A}.
        ++at;
    }
    return true;
}

// For one reading of each side: whether both changed one entry differently,
// else whether the merged list holds what both made, in both sides' order.
struct Judgement {
    // When this is set, holds stays false, since there is no agreed result to compare with.
    bool overlap = false;
    bool holds = false;
};

Judgement Judge(const Outcome& theirs, const Outcome& mine, const EntryList& common,
                const std::optional<EntryList>& merged) {
    // What stays of each common entry.
    std::vector<std::optional<ZipEntry>> kept(common.size());
    for (std::size_t at = 0; at < common.size(); ++at) {
        // A deleted entry is an empty optional, which differs from the common entry as an edited
        // one does, so one comparison covers both.
        const bool theyChanged = theirs.entries[at] != std::optional(common[at]);
        const bool iChanged = mine.entries[at] != std::optional(common[at]);
        // The same change on both sides is no conflict. A deletion against an edit is one, as are
        // two different edits.
        if (theyChanged && iChanged && theirs.entries[at] != mine.entries[at]) {
            return {true, false};
        }
        // If they left the entry alone, mine is right in either case: it is my change, or the
        // common entry itself.
        kept[at] = theyChanged ? theirs.entries[at] : mine.entries[at];
    }
    // There was a refusal and these readings do not conflict. Both fields stay false, which is
    // what lets Weigh find a refusal without cause.
    if (!merged) {
        return {};
    }
    // One side's list as it should show in the merged one.
    const auto shown = [&](const Outcome& side) {
        Outcome stays = side;
        for (std::size_t at = 0; at < common.size(); ++at) {
            stays.entries[at] = side.entries[at] ? kept[at] : std::nullopt;
        }
        return ListOf(stays);
    };
    // Where each side added what: fresh entries are added by one side only,
    // and an addition made on both sides counts once when nothing that stays
    // stands between the two places.
    const auto placesOf = [&](const Outcome& side) {
        // Keyed by name and path together, because an entry is the same addition only if both
        // agree.
        std::map<std::pair<std::string, std::string>, std::size_t> places;
        for (std::size_t gap = 0; gap <= common.size(); ++gap) {
            for (const ZipEntry& entry : side.added[gap]) {
                places[{entry.ZipName, entry.ZipPath}] = gap;
            }
        }
        return places;
    };
    const auto theirPlaces = placesOf(theirs);
    // Starts with the common entries that stay, without any additions. The two loops below then
    // add theirs and mine.
    auto counts = Counts(ListOf({kept, std::vector<EntryList>(common.size() + 1)}));
    for (const auto& [entry, gap] : theirPlaces) {
        ++counts[entry];
    }
    for (const auto& [entry, gap] : placesOf(mine)) {
        const auto same = theirPlaces.find(entry);
        const bool samePlace =
            same != theirPlaces.end() &&
            std::all_of(kept.begin() + static_cast<std::ptrdiff_t>(std::min(gap, same->second)),
                        kept.begin() + static_cast<std::ptrdiff_t>(std::max(gap, same->second)),
                        [](const std::optional<ZipEntry>& stays) { return !stays; });
        counts[entry] += samePlace ? 0 : 1;
    }
    // All three are needed. The counts catch an entry lost, doubled or made up, but not a wrong
    // order; the two order checks catch that, but would accept extra entries.
    return {false, Counts(*merged) == counts && IsSubsequence(shown(theirs), *merged) &&
                       IsSubsequence(shown(mine), *merged)};
}

// A common list and both sides' changes, made from one seed, so that a failing case can be built
// again from the number in the message.
class RandomCase {
public:
    explicit RandomCase(unsigned seed) : random_(seed) {
        // From 0 to 7 entries, so an empty catalogue is among the cases.
        const std::size_t size = Below(8);
        for (std::size_t at = 0; at < size; ++at) {
            const std::string number = std::to_string(at);
            // The names differ from one another, so equal entries come only from the copy made
            // below.
            common.push_back({"C" + number, "c" + number + ".zip"});
        }
        // The test for an empty list must come first: Below(0) has no valid result. About half of
        // the other lists get a copy, put anywhere from the front to the end.
        if (!common.empty() && Below(2) == 0) { // two equal entries, side by side or not
            const ZipEntry copy = common[Below(common.size())];
            common.insert(common.begin() + static_cast<std::ptrdiff_t>(Below(size + 1)), copy);
        }
        // In about a third of the cases both sides start with the same change, values included.
        // Changes made separately get different fresh names, so this is the only way both sides
        // can add the same entry.
        if (Below(3) == 0) {
            const Change both = Make("both");
            theirs.push_back(both);
            mine.push_back(both);
        }
        for (Changes* side : {&theirs, &mine}) {
            // One to three changes in all, the shared one counted. If that one is already enough,
            // the loop below adds nothing.
            const std::size_t count = 1 + Below(3);
            while (side->size() < count) {
                side->push_back(Make(side == &theirs ? "theirs" : "mine"));
                if (!Apply(common, *side)) {
                    // The change is dropped and another drawn. This ends even when all entries are
                    // taken, because an Add touches none and comes up sooner or later.
                    side->pop_back(); // an entry changed twice
                }
            }
        }
    }

    // Shows the three lists as the merge was given them, for the failure message.
    std::string Describe() const {
        return "common: " + Text(common) + "\ntheirs: " + Text(ListOf(*Apply(common, theirs))) +
               "\nmine: " + Text(ListOf(*Apply(common, mine)));
    }

    EntryList common;
    Changes theirs;
    Changes mine;

private:
    // A number from 0 to bound - 1. The bound must be at least 1, as 0 would wrap round to the
    // largest value. The standard fixes the output of mt19937 but not that of the distribution, so
    // a seed may give another case with another standard library.
    std::size_t Below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    Change Make(const std::string& by) {
        // Unique within a case, such as "theirs0" and then "mine1". Judge relies on it: an entry
        // found among both sides' additions is then the shared one and not a chance match.
        const std::string fresh = by + std::to_string(made_++);
        // An empty list has nothing to delete, edit or replace, so only Add, the value 3, is
        // possible.
        const auto kind = static_cast<Change::Kind>(common.empty() ? 3 : Below(4));
        Change change{kind, 0, Below(common.size() + 1), {fresh, fresh + ".zip"}};
        if (kind == Change::Kind::Add) {
            // Returns before a target is drawn, which an empty list could not supply.
            return change;
        }
        change.target = Below(common.size());
        // For a Replace of entry 2 the gap is 2 or 3. The highest possible value is the list's
        // size, which is still a valid gap.
        change.gap = change.target + Below(2); // before or after the one it replaces
        if (kind == Change::Kind::Edit) {
            const ZipEntry& before = common[change.target];
            // Changes the path or the name, not both. With both changed, the list would look the
            // same as one where the entry was replaced.
            change.value = Below(2) == 0 ? ZipEntry{fresh, before.ZipPath}
                                         : ZipEntry{before.ZipName, fresh + ".zip"};
        }
        return change;
    }

    std::mt19937 random_;
    // One counter for both sides. It also advances for changes that are dropped, which leaves
    // holes in the numbers but no repeats.
    int made_ = 0;
};

// Over every pair of readings of the two sides: whether each has both sides
// change one entry differently, and whether the merged list holds what one
// without that gives.
struct Verdict {
    // Starts true and is cleared by the first pair of readings without a conflict; its partner
    // starts false and is set by the first pair that fits.
    bool everyReadingOverlaps = true;
    bool someReadingHolds = false;
};

// Tries each reading of their changes with each of mine, since either side may have been
// ambiguous.
Verdict Weigh(const RandomCase& c, const std::optional<EntryList>& merged, bool editsAsAdditions) {
    Verdict verdict;
    for (const Outcome& theirs : Readings(c.common, c.theirs, editsAsAdditions)) {
        for (const Outcome& mine : Readings(c.common, c.mine, editsAsAdditions)) {
            const Judgement judgement = Judge(theirs, mine, c.common, merged);
            verdict.everyReadingOverlaps = verdict.everyReadingOverlaps && judgement.overlap;
            verdict.someReadingHolds = verdict.someReadingHolds || judgement.holds;
        }
    }
    return verdict;
}

// Holds the merge to account both ways: what it returns must be explained by the changes, and it
// may refuse only when no reading avoids a conflict.
TEST(MergeOfRandomChanges, TakesAllThatDoesNotConflict) {
    for (unsigned seed = 0; seed < 50'000; ++seed) {
        const RandomCase c(seed);
        const std::optional<EntryList> merged = MergeEntries(
            c.common, ListOf(*Apply(c.common, c.theirs)), ListOf(*Apply(c.common, c.mine)));
        if (merged) {
            // Uses the wider set of readings, where an edit of one of two equal entries may be a
            // deletion and an addition. The merge sees only lists and may take it so, and one
            // fitting pair is enough.
            ASSERT_TRUE(Weigh(c, merged, true).someReadingHolds)
                << "seed " << seed << "\n"
                << c.Describe() << "\nmerged: " << Text(merged);
        } else {
            // Uses the narrower set. The wider one may offer a pair without a conflict merely by
            // splitting an edit in two, and a proper refusal would then count as wrong.
            ASSERT_TRUE(Weigh(c, merged, false).everyReadingOverlaps)
                << "seed " << seed << ", refused with no entry changed on both sides\n"
                << c.Describe();
        }
    }
}

// The alignment under the merge, against the longest common run counted
// the slow way, over random lists of few values (so many pairings tie):
// as many pairs, each of two items that go together, both sides rising.
// Also for "goes with" that is no equality, as an edit's "keeps the name
// or the path" is not.
TEST(AlignInOrder, PairsAsManyAsTheLongestRunInCommon) {
    for (unsigned seed = 0; seed < 3000; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&](int bound) {
            return std::uniform_int_distribution<int>(0, bound - 1)(random);
        };
        // From 2 to 7 different values for lists of up to 39 items, so repeats are common and many
        // alignments are equally long. Either list may also be empty.
        const int values = 2 + below(6);
        std::vector<int> a(static_cast<std::size_t>(below(40)));
        std::vector<int> b(static_cast<std::size_t>(below(40)));
        for (std::vector<int>* list : {&a, &b}) {
            std::generate(list->begin(), list->end(), [&] { return below(values); });
        }
        // Odd seeds use the looser rule, under which 1 goes with 2 and 2 with 3 but 1 not with 3.
        const bool near = seed % 2 == 1;
        const auto same = [&](std::size_t i, std::size_t j) {
            return near ? std::abs(a[i] - b[j]) <= 1 : a[i] == b[j];
        };
        // longest[i][j] is the most pairs to be had from a at i onwards and b at j onwards. The
        // extra row and column stand for a list that is used up and stay 0.
        std::vector<std::vector<std::size_t>> longest(a.size() + 1,
                                                      std::vector<std::size_t>(b.size() + 1));
        // Filled from the end, since a cell needs those after it. The decrement inside the test
        // lets the unsigned index reach 0 and stop there, and an empty list skips the loop.
        for (std::size_t i = a.size(); i-- > 0;) {
            for (std::size_t j = b.size(); j-- > 0;) {
                // If the two items go together, pairing them is never worse: pairs may not cross,
                // so at most one other pair could have used either item. For a = 1 2 and b = 2 1
                // the first items differ, both neighbouring cells hold 1, and the result is 1.
                longest[i][j] = same(i, j) ? longest[i + 1][j + 1] + 1
                                           : std::max(longest[i + 1][j], longest[i][j + 1]);
            }
        }
        // One place in b for each item of a, or Unpaired.
        const std::vector<std::size_t> places = AlignInOrder(a.size(), b.size(), same);
        std::size_t pairs = 0;
        std::size_t next = 0; // in b: every pair after the one before
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Skipped before the range check, which an unpaired item is not meant to meet.
            if (places[i] == list_alignment::Unpaired) {
                continue;
            }
            // The order of the tests matters: the range is checked before same reads b at that
            // place. Being at or past next also rules out using an item of b twice.
            ASSERT_TRUE(places[i] >= next && places[i] < b.size() && same(i, places[i]))
                << "seed " << seed << ": item " << i;
            next = places[i] + 1;
            ++pairs;
        }
        // Only the number is compared, not the pairs, because several alignments can be equally
        // long. For 1 2 against 2 1, pairing the 1s or the 2s is equally right.
        ASSERT_EQ(pairs, longest[0][0]) << "seed " << seed;
    }
}

} // namespace
