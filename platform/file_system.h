#pragma once

#include "platform/file_writers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What tells a file unchanged since an earlier look, with its length: which
// file it is (device and inode; volume serial and file index) and when it
// last changed (its change time, which every write, rename and change of
// mode moves on; in nanoseconds since 1970). Unknown where the system tells
// no change time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t changed = 0;
    bool IsKnown() const { return changed != 0; }
    bool operator==(const FileStamp&) const = default;
};

// What a look-up found under a name, creating nothing; a file is opened for
// reading only, to tell whether it may be read and, on a share, to have its
// attributes as they stand.
struct FileCheck {
    enum class Kind {
        Absent,       // nothing by that name
        File,         // a regular file, perhaps through a symbolic link
        NotAFile,     // a folder, a device, a pipe...
        Inaccessible, // the look-up itself failed
    };
    Kind kind = Kind::Absent;
    std::uintmax_t length = 0; // for a File
    bool readable = false;     // for a File: this process may open it for reading
    // For a File: its permissions let it be written. A file whose mode gives
    // no one write access (or whose read-only attribute is set) is read-only
    // for every user, root and administrators included.
    bool writable = false;
    std::string problem; // for NotAFile and Inaccessible, in plain words
    FileStamp stamp;     // for a File
};

// What ties an existing file to others, which a new file put in its place
// would not have.
struct FileTies {
    // How many names (hard links) it has, counting only those that no one
    // but a user who may write it could have given it.
    unsigned names = 1;
    // Whether a new file could be given its owner and group by this process.
    bool ownerPassesToNewFile = true;
};

// What became of writing a file under a name that no file may have yet.
struct NewFile {
    enum class Outcome {
        Written,   // the file is there, whole and flushed to disk
        NameTaken, // something already has that name; it was left as it was
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    std::string problem; // when Failed, in plain words
};

// What became of writing over a file where it is.
struct InPlaceWrite {
    std::optional<std::string> problem; // why it failed, in plain words
    // It failed once some of the new bytes were in, and the old ones could
    // not be written back: the file may hold part of each.
    bool partWritten = false;
};

// The writers' lock on a catalogue, which every Tarnwell saving it takes
// first, on this machine and on every other that shares its folder. Held
// until the object goes.
class SaveLock {
public:
    virtual ~SaveLock() = default;
};

// What became of asking for that lock.
struct SaveLockRequest {
    enum class Outcome {
        Held,
        NoFile, // nothing by that name to lock: a file made now must replace none
        Busy,   // another writer held it for the whole wait
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    std::unique_ptr<SaveLock> lock; // while Held
    std::string problem;            // when Failed, in plain words
};

// A write over the file that never finished, as a start found it: the
// process making it had ended.
struct UnfinishedWrite {
    std::string copy; // the copy of the file as it was before, kept under this name
    // Why the file could not be put back from the copy; none when it holds
    // that copy's bytes again.
    std::optional<std::string> problem;
    // The backup of what the file held before it was put back: a save made
    // since the write was cut short, perhaps.
    std::optional<std::string> currentKeptAs;
    // Why that backup could not be made, and so the file was not put back.
    std::optional<std::string> currentNotKept;
};

// A backup the caller made: its name, or why it could not be made.
struct KeptBackup {
    std::optional<std::string> name;
    std::string problem;
};

struct FileContent {
    bool read = false;
    std::string bytes;
    std::string problem; // when not read, in plain words
};

// Plain files named relative to the current directory. Failures come back
// as a reason in plain words, never as an exception.
class FileSystem {
public:
    // Takes the next block of a file being read; false when it needs no more.
    using TakeBlock = std::function<bool(std::string_view block)>;

    virtual ~FileSystem() = default;

    virtual FileCheck Check(const std::string& name) const = 0;

    // Of an existing file; asked only before it is saved, as telling them
    // may take the system longer than a look-up.
    virtual FileTies TiesOf(const std::string& name) const = 0;

    // Reads the file from its start, handing each block to take, until take
    // answers false or the file ends. Returns the reason when it could not
    // be read. writers, when given, is told who may write the very file that
    // was opened, whatever its name leads to by now.
    virtual std::optional<std::string> ReadFromStart(const std::string& name, const TakeBlock& take,
                                                     FileWriters* writers) const = 0;

    // The first bytes of the file, at most limit of them (and perhaps a
    // block more): a file larger than that is never held whole.
    FileContent ReadUpTo(const std::string& name, std::size_t limit) const {
        FileContent content{true, {}, {}};
        const std::optional<std::string> problem = ReadFromStart(
            name,
            [&](std::string_view block) {
                content.bytes += block;
                return content.bytes.size() <= limit;
            },
            nullptr);
        if (problem) {
            return {false, {}, *problem};
        }
        return content;
    }

    // The name that holds the file's content: the target of a symbolic link
    // that is followed, or else the name itself. What a save makes for the
    // file, its backups too, is made beside it.
    virtual std::string ContentName(const std::string& name) const { return name; }

    // The full name of the file that holds the content, from the root of its
    // disk: what tells one catalogue from another wherever it is opened from.
    virtual std::string FullName(const std::string& name) const = 0;

    // Removes the file. Through a symbolic link it is the file the link
    // leads to that goes; the link stays.
    virtual bool Remove(const std::string& name) = 0;

    // Replaces the whole content of the file, creating it when absent. At every
    // moment, even if the process or the machine stops, the file holds either
    // its old bytes or the new ones, whole. An existing file keeps its mode;
    // a symbolic link stays and its target is replaced. A read-only file is
    // never replaced. Returns the reason in plain words when it fails (naming
    // the folder when it is the folder that cannot be written), and then the
    // old file is left as it was.
    virtual std::optional<std::string> ReplaceWhole(const std::string& name,
                                                    std::string_view bytes) = 0;

    // As ReplaceWhole, except that a file made anew (the old one gone
    // meanwhile) gets the owner that whenRead tells, where this process may
    // give it one: root's save of what another user wrote never makes it
    // root's, a file that every user would take for the system's own.
    virtual std::optional<std::string>
    ReplaceWholeAs(const std::string& name, std::string_view bytes, const FileWriters& whenRead) {
        static_cast<void>(whenRead);
        return ReplaceWhole(name, bytes);
    }

    // Writes bytes over the file where it is, keeping the file itself, and so
    // its owner, its group and every name it has. Room for the new bytes is
    // made first, so that a full disk stops the write before any byte of the
    // file changes. Should a write fail after that, the file is written back
    // from copy, a whole copy of it made before. The room made never makes
    // the file longer, and until the write is done the copy bears a second
    // name that marks the write unfinished: should the process die midway,
    // PutBackUnfinishedWrite finds it. A read-only file is never written.
    // The caller holds the writers' lock (LockForSaving), which keeps another
    // Tarnwell from writing at the same moment.
    virtual InPlaceWrite RewriteInPlace(const std::string& name, std::string_view bytes,
                                        const std::string& copy) = 0;

    // Takes the writers' lock on the file the name leads to, waiting at most
    // so long for a writer that holds it. Only a user who may write the file
    // can hold it. Once held, the name still leads to the locked file: one
    // that another writer's rename put in its place meanwhile is locked in
    // turn. Nothing else is kept out: readers read on, and so do programs
    // that take no lock. Where the file system offers no locks, or only a
    // reader holds a lock on the file, it is Held without keeping anyone
    // out, and the save goes on as it did before the lock existed.
    virtual SaveLockRequest LockForSaving(const std::string& name,
                                          std::chrono::milliseconds wait) = 0;

    // Writes a new file, whole and flushed, under a name that nothing has,
    // and never replaces anything: through a symbolic link it is the link's
    // target that is made. It gets the mode a new file gets, and the owner
    // that whenRead tells (of the file read before, now gone) as
    // ReplaceWholeAs gives it.
    virtual NewFile WriteNewFile(const std::string& name, std::string_view bytes,
                                 const FileWriters& whenRead) = 0;

    // Whether both names lead to one and the same file.
    virtual bool AreOneFile(const std::string& name, const std::string& other) const = 0;

    // Copies the file named from, as it stands and block by block, to a new
    // file under a name that nothing has yet, and never replaces anything: the
    // copy appears whole or not at all. It gets the mode of the file it copies.
    virtual NewFile CopyToNewFile(const std::string& from, const std::string& name) = 0;

    // Keeps the file named from, as it stands, under a name that nothing has
    // yet, for a file that is about to be replaced whole: where the file has
    // that one name, the file itself takes the new name as well, and nothing
    // is copied; elsewhere it is copied as CopyToNewFile copies.
    virtual NewFile KeepBeforeReplacing(const std::string& from, const std::string& name) {
        return CopyToNewFile(from, name);
    }

    // Removes what replacing this file left behind in processes that died
    // mid-write, whichever owner the save had given it. What belongs to a
    // process still running stays. The folder's listing is the start's
    // only one: the PutBackUnfinishedWrite that follows takes what it found.
    virtual void RemoveDebris(const std::string& name) = 0;

    // Puts the file back as it was before a write over it that a process of
    // this machine, ended since, left unfinished: from the copy that write
    // had marked, once keepCurrent has kept what the file holds now (a later
    // save's list, perhaps) as a backup; when it cannot, nothing is put back.
    // The copy stays, as a backup. None when no such write is found.
    virtual std::optional<UnfinishedWrite>
    PutBackUnfinishedWrite(const std::string& name,
                           const std::function<KeptBackup()>& keepCurrent) = 0;

    // Ends every mark of an unfinished write over the file, for a save that
    // holds the writers' lock: no write that left one is still going, and a
    // copy put back after this save would undo it. Each copy keeps its own
    // name, as a backup; answers those names. One listing of the folder
    // finds them all.
    virtual std::vector<std::string> EndUnfinishedWrites(const std::string& name) = 0;
};

// The file system of the platform this build runs on.
std::unique_ptr<FileSystem> CreateFileSystem();
