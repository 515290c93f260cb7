#pragma once

#include "catalogue/catalogue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/zip_log_format.h"
#include "catalogue/zip_log_outcome.h"

class FileSystem;
struct FileCheck;
class SaveLock;
struct InPlaceWrite;
struct NewFile;

// ZipLog: "ziplog.ini" in the current directory. Read at start, and again
// when another program saved it while the list shows nothing unsaved;
// rewritten whole after every change, under the writers' lock, and only when
// its bytes would change. Another program's change is merged with the list's,
// or kept as a backup first when the two conflict; so is a file that the
// start-up rewrite would change in more than its line ends. A file that
// could not be read, or not kept safe, is left alone for the rest of the run
// rather than overwritten. Each step answers what it did as an outcome, and
// shows nothing itself.
class ZipLog {
public:
    // How long a save waits for another Tarnwell's save of the same file.
    static constexpr int LockWaitSeconds = 5;

    ZipLog(Catalogue& catalogue, FileSystem& files);
    ~ZipLog();
    ZipLog(const ZipLog&) = delete;
    ZipLog& operator=(const ZipLog&) = delete;

    // Reads the zip log into the catalogue, whose slots must all be free.
    // Read when the file had content, so the start-up refresh should show
    // it and bring the file into the program's form; an empty file is
    // deleted.
    LoadOutcome LoadZipLog();

    // Rewrites the zip log from the catalogue. A failure leaves the file as
    // it was, and the next save tries again.
    SaveOutcome SaveZipLog();

    // Reads the file again when another program changed it since it was
    // last read or written, while the list shows nothing the file lacks.
    // Only a catalogue in Tarnwell's own form is taken in, its line 1 too
    // when only the outside changed it; anything else waits for the next change, which keeps it
    // as a backup. Nothing is written.
    ReloadOutcome ReadAgainIfChangedOutside();

    // Before the program ends: when the list shows a change that the file
    // lacks, the save is tried once more; the refusal says why it failed,
    // for the question whether to end all the same.
    CloseOutcome SaveBeforeEnd();

private:
    // What the file held when it was last read or written: its length, and
    // its bytes as far as they were read (all of them, unless the start-up
    // stopped at what a full catalogue holds).
    struct KnownFile {
        std::string start;
        std::uintmax_t length = 0;
    };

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

    bool Load();
    bool Reload();
    void Save(SaveOccasion occasion);
    // One try under the writers' lock; true when it must be tried again: a
    // file appeared where none was locked.
    bool SaveUnderLock(SaveOccasion occasion);
    // What must happen before the file is replaced, or nothing when the save
    // ends here: the file holds the text already, or it could not be read or
    // kept.
    // check: the look at the file taken under the writers' lock.
    std::optional<Replacement> PrepareReplacement(SaveOccasion occasion, const std::string& text,
                                                  const FileCheck& check);
    std::optional<Replacement> KeepOutsideChange(SaveOccasion occasion, KnownFile outsideChange);
    std::optional<std::string> MergeOutsideChange(std::uintmax_t length);
    // The file as it stands, read as a catalogue, when it is one in Tarnwell's
    // own form whose line 1 the window may take.
    std::unique_ptr<Catalogue> ReadOutsideVersion(std::string& bytes) const;
    // The same, from the file's start as read already.
    std::unique_ptr<Catalogue> CatalogueIn(const ZipLogStart& start) const;
    bool TakesLineOneOf(const Catalogue& outside) const;
    // The file's start, as far as a catalogue can use it; none when it
    // could not be read.
    // writers, when given, is told who may have written the file read.
    std::optional<ZipLogStart> ReadStartOfFile(FileWriters* writers = nullptr) const;
    // False when there was no file and one appeared meanwhile.
    bool Replace(SaveOccasion occasion, const std::string& tableText,
                 const Replacement& replacement, bool newFile);
    std::optional<std::string> ReplaceWhole(const std::string& text);
    // Keeps the list as it stands in a backup before a reload drops some of
    // its entries; false when it could not be kept.
    bool KeepListBeforeReload(const Catalogue& outside);
    // Brings into the version a reload takes in what the list shows and the
    // file never held: a double-click's trim.
    void MergeUnsavedEdits(Catalogue& outside) const;
    bool IsWrittenInPlace() const;
    // also is told of the copy kept, when the write left part of it in.
    Written WriteInPlace(const std::string& text, const std::optional<std::string>& keptAs,
                         AlsoKept& also);
    void RememberSaved(const std::string& text); // the file holds text, and so does the list
    bool FileHolds(const std::string& text) const;
    void RememberTornWrite();
    // Keeps the file as it stands under the first backup name that nothing
    // has yet: "ziplog.ini.bak", then "ziplog.ini.1.bak", "ziplog.ini.2.bak"...
    // (named after a link's target, beside it).
    // A backup of a file that the save replaces next needs no copy.
    Backup KeepBackup(bool replacedNext);
    // Makes a backup under a name through keep, in the same series.
    using KeepAs = std::function<NewFile(const std::string& name)>;
    Backup KeepInBackup(const KeepAs& keep);
    std::optional<Backup> KeepBackupAs(const std::string& name, const KeepAs& keep);
    // Keeps the file as it was read before the start-up rewrite changes more
    // than its line ends, and tells what was found.
    void KeepBeforeRewrite(const ZipLogReading& reading, bool rewritten);
    void LeaveFileAlone(LeftAlone whyNotSaved);
    void LeaveEmptyFileOfAnother();
    void TellWhoseFile(const FileWriters& writers);
    void LookAgainWhetherReadOnly();
    std::optional<LeftAlone> WhyNotSaved() const; // none while a save may be tried
    void ReportNotSaved(SaveOccasion occasion, LeftAlone whyNotSaved);
    void ReportUnsaved(SaveOccasion occasion, const SaveProblem& problem, const AlsoKept& also = {},
                       bool partWritten = false);
    bool IsLastKnown(const std::string& start, std::uintmax_t length) const;
    bool IsInOwnFormAsRead() const;
    // Told by the outcome of the step that runs, once it ends: a box waits
    // for the user, and another Tarnwell waiting for the lock with it.
    void Tell(ZipLogNotice::Any notice);

    Catalogue& catalogue_;
    FileSystem& files_;
    std::optional<LeftAlone> leftAloneBecause_;
    bool readOnly_ = false; // when last looked at: each change looks again
    // What the start-up rewrite of a read-only file would have kept first.
    std::optional<ZipLogReading> backupBeforeFirstSave_;
    bool startUpRefreshNext_ = false; // the next save rewrites the file just read
    bool unsavedChange_ = false;      // the list shows a change the file lacks
    // The file holds a version that the list could not take in, and so
    // lacks entries the list shows.
    bool outsideVersionNotTakenIn_ = false;
    bool tookInOutsideChange_ = false;         // since the list was last shown
    std::optional<CloseRefusal> closeRefusal_; // why the last try at Close failed
    // None while there was no file. Anything else found there was written by
    // someone else.
    std::optional<KnownFile> lastKnown_;
    // The last backup kept as the file itself under a second name, until a
    // save gives the catalogue's name a new file.
    std::optional<std::string> linkedBackup_;
    // The entries of the version last taken in from the file (at start, by
    // a reload or a merge): any other in the list is this window's own.
    std::vector<ZipEntry> takenIn_;
    std::unique_ptr<SaveLock> saveLock_;   // while a save runs
    ZipLogNotices notices_;                // what the step running has to tell
    std::optional<std::string> toldOwner_; // of another user's file, told once
};
