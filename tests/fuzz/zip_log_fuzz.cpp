// Any bytes at all, as a hand-edited or damaged "ziplog.ini", must load
// without fault, leave the overflow slot free, and survive a save and load.
#include "catalogue/zip_log_format.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool SameCatalogue(const Catalogue& a, const Catalogue& b) {
    if (a.ZipProgram != b.ZipProgram) {
        return false;
    }
    for (int slot = 0; slot < ZipEntryTable::SlotCount; ++slot) {
        if (a.ZipEntries[slot].ZipName != b.ZipEntries[slot].ZipName ||
            (!a.ZipEntries[slot].IsFree() &&
             a.ZipEntries[slot].ZipPath != b.ZipEntries[slot].ZipPath)) {
            return false;
        }
    }
    return true;
}

// The catalogue as the start-up refresh leaves it: entries with an empty
// name are gone and the others close up in slot order.
std::unique_ptr<Catalogue> Compacted(const Catalogue& loaded) {
    auto compacted = std::make_unique<Catalogue>();
    compacted->ZipProgram = loaded.ZipProgram;
    int slot = 0;
    loaded.ZipEntries.ForEachEntry(
        [&](const ZipEntry& entry) { compacted->ZipEntries[slot++] = entry; });
    return compacted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto loaded = std::make_unique<Catalogue>();
    ReadZipLog({reinterpret_cast<const char*>(data), size}, *loaded);
    if (!loaded->ZipEntries[ZipEntryTable::OverflowSlot].IsFree()) {
        std::abort();
    }

    const std::optional<std::string> written = WriteZipLog(*loaded);
    if (!written) {
        std::abort(); // nothing read from a file can hold a line break
    }
    auto reloaded = std::make_unique<Catalogue>();
    if (ReadZipLog(*written, *reloaded).entriesLeftOut ||
        !SameCatalogue(*Compacted(*loaded), *reloaded)) {
        std::abort();
    }
    return 0;
}
