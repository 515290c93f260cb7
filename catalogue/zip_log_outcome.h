#pragma once

#include "catalogue/zip_log_format.h"
#include "platform/file_system.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What ZipLog's steps did to the file, as plain facts: which backup, which
// reason, what the file holds. ZipLogMessages::Told words each one; the
// window shows them.

// A backup kept, or why none could be.
struct Backup {
    std::optional<std::string> name;
    // Why none was made, in the system's words, while names were free.
    std::string problem;
    // Every numbered name, from "NAME.bak" to the last, was taken: the backup
    // has a name of its own, or there is none.
    std::optional<std::string> seriesFirst;
    std::optional<std::string> seriesLast;
};

// Why the file is left alone for the rest of the run, or for as long as it
// stays read-only.
enum class LeftAlone {
    NotReadAtStart,
    NotACatalogue,
    EmptyFileOfAnother,
    NoBackupBeforeRewrite,
    ReadOnly,
};

// Why a save did not write the list.
struct SaveProblem {
    enum class Kind {
        LockBusy,                // another writer held the lock for the whole wait
        LockFailed,              // problem: why the lock could not be had
        NotWritable,             // a value holds a line break or is too long
        NotReadBeforeSave,       // problem: why the file could not be read
        OutsideChangeNotKept,    // backup: the failed backup of another's version
        KeptAppearing,           // a file of that name kept coming and going
        WriteFailed,             // problem: the system's reason
        NoCopyBeforeWritingOver, // backup: the failed copy before a write in place
    };
    Kind kind = Kind::WriteFailed;
    std::string problem;
    Backup backup;
    int waitedSeconds = 0; // for LockBusy
};

// Backups a failed or a troubled save made all the same.
struct AlsoKept {
    std::optional<Backup> outsideChange;  // another's version, kept before this save
    std::optional<Backup> earlierContent; // the copy of the file before a write in place
};

// What a failed save left of the file.
enum class FileLeft {
    AsItWas,
    Absent,      // there is no file (its folder has gone, say)
    NotAFile,    // a folder, a pipe or a device has the name now
    PartWritten, // written over where it is, it may hold part of each list
};

// When the save ran: the start-up rewrite of what was just read, after a
// change that the list shows, or the last try before the program ends.
enum class SaveOccasion { StartUp, Change, Close };

namespace ZipLogNotice {

struct UnfinishedWriteFound {
    UnfinishedWrite found;
    // The backup of what the file held, made before it was put back, or why
    // none could be; none when no backup was tried.
    std::optional<Backup> current;
};
struct NotReadAtStart {
    std::string problem;
};
struct OverlongLine {};
struct ReadOnly {};
struct EmptyFileOfAnother {
    std::string owner;
};
struct AnotherUsersFile {
    std::string owner;
};
// The start-up read found more than line ends to rewrite: what it found,
// and the backup kept of the file (or why none was).
struct NotAsTarnwellWrites {
    ZipLogReading reading;
    Backup backup;
};
struct ListKeptBeforeReload {
    std::size_t droppedEntries = 0;
    Backup backup;
};
// The file holds the list, though the system reported a problem.
struct SavedThoughReported {
    SaveProblem problem;
    AlsoKept alsoKept;
};
struct OutsideChangeKeptAndReplaced {
    Backup backup;
};
struct ChangeNotSaved {
    LeftAlone why;
};
// Another's version could not be kept: the change waits for the next one.
struct SavedWithNextChange {
    Backup failed;
};
struct UnfinishedWriteEnded {
    std::string copy;
};
// A save that failed, at start or after a change; what it left of the file.
struct NotSaved {
    SaveOccasion occasion = SaveOccasion::Change;
    SaveProblem problem;
    AlsoKept alsoKept;
    FileLeft left = FileLeft::AsItWas;
};

using Any = std::variant<UnfinishedWriteFound, NotReadAtStart, OverlongLine, ReadOnly,
                         EmptyFileOfAnother, AnotherUsersFile, NotAsTarnwellWrites,
                         ListKeptBeforeReload, SavedThoughReported, OutsideChangeKeptAndReplaced,
                         ChangeNotSaved, SavedWithNextChange, UnfinishedWriteEnded, NotSaved>;

} // namespace ZipLogNotice

// What a step has to tell, in the order it happened.
using ZipLogNotices = std::vector<ZipLogNotice::Any>;

// Why the list shows a change that the file lacks as the program ends: the
// file was left alone, or the save tried once more failed.
using CloseRefusal = std::variant<LeftAlone, ZipLogNotice::NotSaved>;

struct LoadOutcome {
    bool read = false; // the file had content, which the list should show
    ZipLogNotices notices;
};

struct SaveOutcome {
    // The catalogue took in what another Tarnwell or an editor saved
    // meanwhile, so the list must show it.
    bool tookInOutsideChange = false;
    ZipLogNotices notices;
};

struct ReloadOutcome {
    bool changed = false; // the catalogue took in another program's version
    ZipLogNotices notices;
};

struct CloseOutcome {
    ZipLogNotices notices;
    // None when the program may end: the file holds what the list shows.
    std::optional<CloseRefusal> refusal;
};
