#pragma once

#include "catalogue/file_memory.h"
#include "catalogue/zip_log_outcome.h"

#include <optional>
#include <string>

class BackupSeries;
class Catalogue;
class FileSystem;
class ZipLogStart;
struct FileCheck;
struct FileWriters;

// What one turn of a save did.
struct SaveTurn {
    enum class Result {
        Saved,     // the file holds the list as the catalogue has it now
        NotSaved,  // failure says why, and what the file holds
        Postponed, // another's version could not be kept: the next change saves
        Again,     // a file appeared where none was locked: try once more
    };
    Result result = Result::Saved;
    // For NotSaved; its occasion is the caller's to set.
    std::optional<ZipLogNotice::NotSaved> failure;
    // The catalogue took in another program's version, which the list must show.
    bool tookInOutsideChange = false;
    ZipLogNotices notices; // what the turn has to tell besides a failure
};

// One save of the catalogue, as one transaction: it takes the writers' lock,
// reads the file once, merges another program's version into the list or
// keeps it as a backup first, writes the list (a new file in the name's
// place, or over the file where it is after a copy), and says what the file
// holds when the write fails. From that read to the end of the write no
// other Tarnwell writes the file: each waits for the lock in turn, and takes
// in what the one before it saved. memory is brought up to date.
class SaveTransaction {
public:
    // How long a save waits for another Tarnwell's save of the same file.
    static constexpr int LockWaitSeconds = 5;

    // closing: the last try before the program ends, which never merges: a
    // merge would change the entries under a list that Close's question
    // leaves as it is, so another's version is kept as a backup.
    SaveTransaction(Catalogue& catalogue, FileSystem& files, BackupSeries& backups,
                    FileMemory& memory, bool closing);

    SaveTurn Run();

private:
    // The replacement of the file, once what was there is safe: with the
    // backup that keeps what another program wrote there, if it did.
    struct Replacement {
        std::optional<std::string> text; // the merged catalogue's, when not the table's as it was
        std::optional<Backup> outsideChangeKept;
    };
    // What became of a write: why it failed, and whether it left part of
    // the new bytes in.
    struct Written {
        std::optional<SaveProblem> problem;
        bool partWritten = false;
    };

    // What must happen before the file is replaced, or nothing when the
    // turn ends here: the file holds the text already, or it could not be
    // read or kept. check: the look at the file taken under the lock.
    std::optional<Replacement> PrepareReplacement(const std::string& text, const FileCheck& check);
    // start, writers: the file as the save read it.
    std::optional<std::string> MergeOutsideChange(ZipLogStart& start, const FileWriters& writers,
                                                  const FileCheck& check);
    std::optional<Replacement> KeepOutsideChange(KnownFile outsideChange, const FileCheck& check);
    void Replace(const std::string& tableText, const Replacement& replacement,
                 const FileCheck& check);
    bool WrittenInPlace(const FileCheck& check);
    std::optional<std::string> ReplaceWhole(const std::string& text);
    // also is told of the copy kept, when the write left part of it in.
    Written WriteInPlace(const std::string& text, const std::optional<std::string>& keptAs,
                         AlsoKept& also);
    bool FileHolds(const std::string& text) const;
    void RememberTornWrite();
    // The file holds text, and so does the list; stamp: the file's as it
    // holds it, from a look begun at lookedAt (none after this window's own
    // write, which no look can prove).
    void Saved(const std::string& text, const FileStamp& stamp, KnownFile::Time lookedAt);
    FileStamp StampOfWritten(std::size_t length) const;
    void Fail(const SaveProblem& problem, const AlsoKept& also = {}, bool partWritten = false);

    Catalogue& catalogue_;
    FileSystem& files_;
    BackupSeries& backups_;
    FileMemory& memory_;
    const bool closing_;
    std::optional<bool> writtenInPlace_;
    KnownFile::Time lookedAt_{}; // when the look under the lock began
    SaveTurn turn_;
};

// What a save that failed left of the file, as it stands now.
FileLeft FileLeftBy(const FileSystem& files, bool partWritten);

// A failed save's reason.
SaveProblem Problem(SaveProblem::Kind kind, std::string problem = {});
