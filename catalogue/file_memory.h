#pragma once

#include "catalogue/entry_merge.h"
#include "catalogue/zip_log_outcome.h"
#include "platform/file_system.h"
#include "platform/file_writers.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// What the file held when this window last read or wrote it: its length,
// and its bytes as far as they were read (all of them, unless the start-up
// stopped at what a full catalogue holds).
struct KnownFile {
    std::string start;
    std::uintmax_t length = 0;
    // From a look taken before that read, or after that write: a later look
    // that finds the same tells the file unchanged without reading it.
    FileStamp stamp;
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

    // How long after a file's change time another write may still leave it
    // the same: the file system's clock moves on in ticks (of a few
    // milliseconds on Linux, about 16 on Windows), and two writes in one tick
    // leave one change time. Within it, only the bytes tell.
    static constexpr std::chrono::milliseconds ChangeTimeCoarseness{100};

    // Whether the file, of this length and beginning so, is the last known.
    bool IsLastKnown(const std::string& start, std::uintmax_t length) const;
    // Whether a look tells the file unchanged since it was last known,
    // without reading it: the same file, length and change time, changed
    // longer ago than the clock's coarseness. In doubt, false: read it.
    bool IsUnchanged(const FileCheck& check) const;
    // Said once when the catalogue read is another user's file, at start or
    // when another user's file took its place.
    std::optional<ZipLogNotice::AnotherUsersFile> WhoseFile(const FileWriters& writers);
};
