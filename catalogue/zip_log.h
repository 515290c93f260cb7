#pragma once

#include "catalogue/catalogue.h"

#include "catalogue/backup_series.h"
#include "catalogue/file_memory.h"
#include "catalogue/zip_log_format.h"
#include "catalogue/zip_log_outcome.h"

#include <optional>

class FileSystem;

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
    ZipLog(Catalogue& catalogue, FileSystem& files);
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
    // last read or written, while the list shows nothing the file lacks; a
    // look that tells it unchanged reads nothing. Only a catalogue in
    // Tarnwell's own form is taken in, its line 1 too when only the outside
    // changed it; anything else waits for the next change, which keeps it
    // as a backup. Nothing is written.
    ReloadOutcome ReadAgainIfChangedOutside();

    // Before the program ends: when the list shows a change that the file
    // lacks, the save is tried once more; the refusal says why it failed,
    // for the question whether to end all the same.
    CloseOutcome SaveBeforeEnd();

private:
    bool Load();
    bool Reload();
    void Save(SaveOccasion occasion);
    // Keeps the list as it stands in a backup before a reload drops some of
    // its entries; false when it could not be kept.
    bool KeepListBeforeReload(const Catalogue& outside);
    // Brings into the version a reload takes in what the list shows and the
    // file never held: a double-click's trim.
    void MergeUnsavedEdits(Catalogue& outside) const;
    // Keeps the file as it was read before the start-up rewrite changes more
    // than its line ends, and tells what was found. replacedNext: a new
    // file takes its place at that rewrite.
    void KeepBeforeRewrite(const ZipLogReading& reading, bool replacedNext);
    void LeaveFileAlone(LeftAlone whyNotSaved);
    void LeaveEmptyFileOfAnother();
    void TellWhoseFile(const FileWriters& writers);
    void LookAgainWhetherReadOnly();
    std::optional<LeftAlone> WhyNotSaved() const; // none while a save may be tried
    void ReportNotSaved(SaveOccasion occasion, LeftAlone whyNotSaved);
    void ReportUnsaved(SaveOccasion occasion, ZipLogNotice::NotSaved notSaved);
    bool IsInOwnFormAsRead() const;
    // Told by the outcome of the step that runs, once it ends and the lock
    // is let go: a box waits for the user, and would keep another Tarnwell
    // waiting for the lock with it.
    void Tell(ZipLogNotice::Any notice);

    Catalogue& catalogue_;
    FileSystem& files_;
    BackupSeries backups_;
    FileMemory memory_;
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
    ZipLogNotices notices_;                    // what the step running has to tell
};
