#pragma once

#include "catalogue/entry_merge.h"
#include "catalogue/zip_log_outcome.h"
#include "platform/file_writers.h"

#include <cstdint>
#include <optional>
#include <string>

// What the file held when this window last read or wrote it: its length,
// and its bytes as far as they were read (all of them, unless the start-up
// stopped at what a full catalogue holds).
struct KnownFile {
    std::string start;
    std::uintmax_t length = 0;
};

// What ZipLog knows of the file between its steps; a save brings it up to
// date.
struct FileMemory {
    // None while there was no file. Anything else found there was written by
    // someone else.
    std::optional<KnownFile> lastKnown;
    // The entries of the version last taken in from the file (at start, by
    // a reload or a merge): any other in the list is this window's own.
    EntryList takenIn;
    std::optional<std::string> toldOwner; // of another user's file, told once

    // Whether the file, of this length and beginning so, is the last known.
    bool IsLastKnown(const std::string& start, std::uintmax_t length) const;
    // Said once when the catalogue read is another user's file, at start or
    // when another user's file took its place.
    std::optional<ZipLogNotice::AnotherUsersFile> WhoseFile(const FileWriters& writers);
};
