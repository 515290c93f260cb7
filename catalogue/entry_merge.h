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
// (theirs). Each side's additions, deletions and edits are kept, in list
// order; entries both sides added at the same place come theirs first.
// Nothing when both changed the same entries differently: then neither
// side's version can be kept without losing the other's.
std::optional<EntryList> MergeEntries(const EntryList& common, const EntryList& theirs,
                                      const EntryList& mine);
