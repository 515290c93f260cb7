#pragma once

#include "catalogue/entry_merge.h"
#include "catalogue/file_memory.h"
#include "catalogue/zip_log_format.h"

#include <cstdint>
#include <memory>
#include <optional>

class Catalogue;
class FileSystem;
struct FileWriters;

// The file's start, as far as a catalogue can use it; none when it could
// not be read. length: the file's, as a look told it. writers, when given,
// is told who may have written the file read.
std::optional<ZipLogStart> ReadStartOfFile(const FileSystem& files, std::uintmax_t length,
                                           FileWriters* writers = nullptr);

// Another program's version of the file, read as a catalogue when it is one
// in Tarnwell's own form whose line 1 the window may take: changed outside
// alone, the outside line 1 is taken; changed here too, the version is not.
std::unique_ptr<Catalogue> CatalogueIn(const ZipLogStart& start, const Catalogue& shown,
                                       const std::optional<KnownFile>& lastKnown);

// The list shown and another program's version brought together, from the
// version last known as their common start; none when they conflict or
// hold more than the table can.
// theirs: the entries of that version.
std::optional<EntryList> MergedWith(const EntryList& theirs, const Catalogue& shown,
                                    const std::optional<KnownFile>& lastKnown);

// The entries of a table no longer needed, moved out of it in list order.
EntryList EntriesTakenFrom(ZipEntryTable& table);

// Puts the entries in the table's first slots, and frees the others.
void FillTable(ZipEntryTable& table, EntryList entries);
