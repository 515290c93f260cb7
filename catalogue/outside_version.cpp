/*
 * Turns the catalogue file's bytes into a table and combines its entries with those the window
 * shows. CatalogueIn gives null for a version that does not survive being read and written back,
 * and MergedWith does a three-way merge with the version last known as its base. Entries leave a
 * table through EntriesTakenFrom, which uses it up, and go into one through FillTable.
 */
#include "catalogue/outside_version.h"

#include "catalogue/catalogue.h"
#include "platform/file_system.h"

#include <string>
#include <string_view>
#include <utility>

std::optional<ZipLogStart> ReadStartOfFile(const FileSystem& files, std::uintmax_t length,
                                           FileWriters* writers) {
    ZipLogStart start;
    start.Reserve(length);
    if (files.ReadFromStart(
            Catalogue::FileName, [&](std::string_view block) { return start.Take(block); },
            writers)) {
        return std::nullopt;
    }
    return start;
}

namespace {

// The version last known, read as a catalogue: empty while there was none.
std::unique_ptr<Catalogue> CommonVersion(const std::optional<KnownFile>& lastKnown) {
    auto common = std::make_unique<Catalogue>();
    if (lastKnown) {
        ReadZipLog(lastKnown->start, *common);
    }
    return common;
}

// This window never changes line 1, so it is changed here only when the
// line the window read is no longer the one it last read or wrote.
bool TakesLineOneOf(const Catalogue& outside, const Catalogue& shown,
                    const std::optional<KnownFile>& lastKnown) {
    if (outside.ZipProgram == shown.ZipProgram) {
        return true;
    }
    // With A last known and A shown, an outside B is taken; with C shown, both sides changed and B
    // is refused.
    return lastKnown && CommonVersion(lastKnown)->ZipProgram == shown.ZipProgram;
}

} // namespace

std::unique_ptr<Catalogue> CatalogueIn(const ZipLogStart& start, const Catalogue& shown,
                                       const std::optional<KnownFile>& lastKnown) {
    if (start.HasOverlongLine()) {
        return nullptr;
    }
    auto outside = std::make_unique<Catalogue>();
    const ZipLogReading reading = ReadZipLog(start.Bytes(), *outside);
    // Writing the parsed catalogue again and comparing lines shows whether reading it lost
    // anything.
    const std::optional<std::string> outsideText = WriteZipLog(*outside);
    if (!outsideText || reading.entriesLeftOut || reading.isUtf16 ||
        !SameLines(start.Bytes(), *outsideText) || !TakesLineOneOf(*outside, shown, lastKnown)) {
        return nullptr;
    }
    return outside;
}

std::optional<EntryList> MergedWith(const EntryList& theirs, const Catalogue& shown,
                                    const std::optional<KnownFile>& lastKnown) {
    // The temporary catalogue lives until this whole statement ends, so its entries can be moved
    // out of it.
    std::optional<EntryList> merged =
        MergeEntries(EntriesTakenFrom(CommonVersion(lastKnown)->ZipEntries), theirs,
                     EntriesOf(shown.ZipEntries));
    // 1000 entries pass and 1001 do not, which keeps the table's last slot free.
    if (!merged || merged->size() > static_cast<std::size_t>(ZipEntryTable::Capacity)) {
        return std::nullopt;
    }
    return merged;
}

EntryList EntriesTakenFrom(ZipEntryTable& table) {
    EntryList entries;
    for (int slot = 0; slot < ZipEntryTable::SlotCount; ++slot) {
        if (!table[slot].IsFree()) {
            // The slot is left with moved-from strings, so the table must be refilled or dropped
            // before it is read again.
            entries.push_back(std::move(table[slot]));
        }
    }
    return entries;
}

void FillTable(ZipEntryTable& table, EntryList entries) {
    for (int slot = 0; slot < ZipEntryTable::SlotCount; ++slot) {
        const auto place = static_cast<std::size_t>(slot);
        // Three entries fill slots 0 to 2, and slots 3 to 1000 are overwritten with free ones;
        // entries past the last slot would be dropped, so callers keep to Capacity.
        table[slot] = place < entries.size() ? std::move(entries[place]) : ZipEntry{};
    }
}
