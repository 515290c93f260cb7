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
    using Time = std::chrono::system_clock::time_point;

    std::string start;
    std::uintmax_t length = 0;
    // From a look taken before that read, or after that write.
    FileStamp stamp;
    // When that look began; none for a look after this window's own write.
    Time lookedAt{};

    // Whether a later look that finds the same stamp tells the file
    // unchanged: the look came so long after the file's change time that any
    // later write changes it, and the bytes were read after it. A write of
    // this window's own is never proven: another program may write in the
    // same tick of the file system's clock, leaving the same change time.
    bool IsProven() const;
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
    // milliseconds on Linux, about 16 on Windows, a second or two on ext3,
    // FAT and many shares), and two writes in one tick leave one change
    // time. Within it, only the bytes tell.
    static constexpr std::chrono::seconds ChangeTimeCoarseness{2};

    static KnownFile::Time Now();
    // Whether a look begun at lookedAt that found stamp came after the tick
    // of that change time had ended.
    static bool IsSettled(const FileStamp& stamp, KnownFile::Time lookedAt);

    // Whether the file, of this length and beginning so, is the last known.
    bool IsLastKnown(const std::string& start, std::uintmax_t length) const;
    // Whether a look tells the file unchanged since it was last known,
    // without reading it: the same file, length and change time as a proven
    // last known. In doubt, false: read it.
    bool IsUnchanged(const FileCheck& check) const;
    // Whether the watch may leave the file unread until a later look: it is
    // unchanged, or shows the stamp of this window's own write within its
    // tick, when a read could not prove it yet. A write another program made
    // in that tick is read by the next change's save, which reads whatever
    // is not proven, and merged there.
    bool MayWaitForLaterLook(const FileCheck& check, KnownFile::Time lookedAt) const;
    // Said once when the catalogue read is another user's file, at start or
    // when another user's file took its place.
    std::optional<ZipLogNotice::AnotherUsersFile> WhoseFile(const FileWriters& writers);
};
