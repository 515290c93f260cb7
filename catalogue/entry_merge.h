#pragma once

#include "catalogue/zip_entry_table.h"

#include <optional>
#include <vector>

// The entries of a catalogue in list order, free slots left out.
using EntryList = std::vector<ZipEntry>;

EntryList EntriesOf(const ZipEntryTable& table);

// Brings together two versions of a catalogue that both grew from a common
// one: what this window made of it (mine) and what another Tarnwell, on
// another machine or through a share, or a text editor saved meanwhile
// (theirs). Everything that does not conflict is taken, as diff3 does for
// lines: each side's additions, deletions and edits, in the order both
// sides give them, the same change on both sides once, and entries both
// added at the same place theirs first. An entry that keeps its name or its
// path is that entry edited; one that keeps neither is another entry.
// Nothing when both sides changed the same entry differently (deleted it
// and edited it, or edited it two ways): then neither side's version can be
// kept without losing the other's.
std::optional<EntryList> MergeEntries(const EntryList& common, const EntryList& theirs,
                                      const EntryList& mine);
