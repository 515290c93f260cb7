#include "catalogue/save_transaction.h"

#include "catalogue/backup_series.h"
#include "catalogue/catalogue.h"
#include "catalogue/outside_version.h"
#include "catalogue/zip_log_format.h"
#include "platform/file_system.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

SaveProblem Problem(SaveProblem::Kind kind, std::string problem) {
    SaveProblem made;
    made.kind = kind;
    made.problem = std::move(problem);
    return made;
}

namespace {

SaveProblem SystemProblem(std::string problem) {
    return Problem(SaveProblem::Kind::WriteFailed, std::move(problem));
}

// A save that stopped at a backup it could not make.
SaveProblem BackupFailed(SaveProblem::Kind kind, Backup backup) {
    SaveProblem made = Problem(kind);
    made.backup = std::move(backup);
    return made;
}

} // namespace

FileLeft FileLeftBy(const FileSystem& files, bool partWritten) {
    if (partWritten) {
        return FileLeft::PartWritten;
    }
    switch (files.Check(Catalogue::FileName).kind) {
    case FileCheck::Kind::Absent:
        return FileLeft::Absent;
    case FileCheck::Kind::NotAFile:
        return FileLeft::NotAFile;
    case FileCheck::Kind::File:
    case FileCheck::Kind::Inaccessible:
        break;
    }
    return FileLeft::AsItWas;
}

SaveTransaction::SaveTransaction(Catalogue& catalogue, FileSystem& files, BackupSeries& backups,
                                 FileMemory& memory, bool closing)
    : catalogue_(catalogue), files_(files), backups_(backups), memory_(memory), closing_(closing) {}

SaveTurn SaveTransaction::Run() {
    SaveLockRequest request =
        files_.LockForSaving(Catalogue::FileName, std::chrono::seconds(LockWaitSeconds));
    switch (request.outcome) {
    case SaveLockRequest::Outcome::Busy: {
        SaveProblem busy = Problem(SaveProblem::Kind::LockBusy);
        busy.waitedSeconds = LockWaitSeconds;
        Fail(busy);
        return std::move(turn_);
    }
    case SaveLockRequest::Outcome::Failed:
        Fail(Problem(SaveProblem::Kind::LockFailed, request.problem));
        return std::move(turn_);
    case SaveLockRequest::Outcome::Held:
    case SaveLockRequest::Outcome::NoFile:
        break;
    }
    const std::unique_ptr<SaveLock> lock = std::move(request.lock); // to the end of the turn
    const bool noFile = request.outcome == SaveLockRequest::Outcome::NoFile;
    // A write cut short earlier, by any Tarnwell: its copy stays a backup,
    // and no later start puts it back over this save.
    if (!noFile) {
        for (const std::string& copy : files_.EndUnfinishedWrites(Catalogue::FileName)) {
            turn_.notices.emplace_back(ZipLogNotice::UnfinishedWriteEnded{copy});
        }
    }
    lookedAt_ = FileMemory::Now();
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (noFile && check.kind != FileCheck::Kind::Absent) {
        turn_.result = SaveTurn::Result::Again;
        return std::move(turn_);
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        Fail(Problem(SaveProblem::Kind::NotWritable));
        return std::move(turn_);
    }
    if (const std::optional<Replacement> replacement = PrepareReplacement(*text, check)) {
        Replace(*text, *replacement, check);
    }
    return std::move(turn_);
}

// Whatever another program or a text editor wrote since is kept before
// the file is replaced. Only as much is read as tells it apart from the
// text to write and from what was last known.
std::optional<SaveTransaction::Replacement>
SaveTransaction::PrepareReplacement(const std::string& text, const FileCheck& check) {
    if (check.kind != FileCheck::Kind::File) {
        return Replacement{};
    }
    // A file that a look tells unchanged since it was last read or written
    // is not read again: a big catalogue costs no read at each change.
    if (memory_.IsUnchanged(check)) {
        const KnownFile& known = *memory_.lastKnown;
        if (known.length == text.size() && known.start == text) {
            Saved(text, check.stamp, known.lookedAt);
            return std::nullopt;
        }
        return Replacement{};
    }
    // The one read of the save: what it finds tells an outside change, and
    // is what a merge takes in or a backup remembers.
    ZipLogStart current;
    current.Reserve(check.length);
    FileWriters writers;
    if (const std::optional<std::string> problem = files_.ReadFromStart(
            Catalogue::FileName, [&](std::string_view block) { return current.Take(block); },
            &writers)) {
        Fail(Problem(SaveProblem::Kind::NotReadBeforeSave, *problem));
        return std::nullopt;
    }
    const std::string& bytes = current.Bytes();
    if (check.length == text.size() && bytes == text) { // a file merely read is never replaced
        Saved(text, check.stamp, lookedAt_);
        return std::nullopt;
    }
    if (memory_.IsLastKnown(bytes, check.length) || bytes.empty()) {
        return Replacement{};
    }
    if (std::optional<std::string> merged =
            closing_ ? std::nullopt : MergeOutsideChange(current, writers, check)) {
        return Replacement{.text = std::move(merged), .outsideChangeKept = std::nullopt};
    }
    return KeepOutsideChange(KnownFile{current.TakeBytes(), check.length, check.stamp, lookedAt_},
                             check);
}

// Another Tarnwell (on another machine, through a share or a sync tool) or a
// text editor saved the catalogue since this window last read or wrote it:
// both sides' changes are kept, and the list shows them. Only a catalogue in
// Tarnwell's own form, whose line 1 changed on one side at most, is merged;
// anything else is kept as a backup instead.
std::optional<std::string> SaveTransaction::MergeOutsideChange(ZipLogStart& start,
                                                               const FileWriters& writers,
                                                               const FileCheck& check) {
    const std::unique_ptr<Catalogue> outside = CatalogueIn(start, catalogue_, memory_.lastKnown);
    if (!outside) {
        return std::nullopt;
    }
    EntryList theirs = EntriesTakenFrom(outside->ZipEntries);
    std::optional<EntryList> merged = MergedWith(theirs, catalogue_, memory_.lastKnown);
    if (!merged) {
        return std::nullopt;
    }
    FillTable(catalogue_.ZipEntries, *std::move(merged));
    catalogue_.ZipProgram = outside->ZipProgram;
    catalogue_.ZipProgramWriters = writers; // judged again
    if (const std::optional<ZipLogNotice::AnotherUsersFile> told = memory_.WhoseFile(writers)) {
        turn_.notices.emplace_back(*told);
    }
    // The table holds that version now: should this save fail, the next one
    // finds nothing new there.
    memory_.lastKnown = KnownFile{start.TakeBytes(), check.length, check.stamp, lookedAt_};
    memory_.takenIn = std::move(theirs);
    turn_.tookInOutsideChange = true;
    return WriteZipLog(catalogue_);
}

std::optional<SaveTransaction::Replacement>
SaveTransaction::KeepOutsideChange(KnownFile outsideChange, const FileCheck& check) {
    Backup backup = backups_.KeepFile(!WrittenInPlace(check));
    if (!backup.name) {
        if (closing_) {
            Fail(BackupFailed(SaveProblem::Kind::OutsideChangeNotKept, backup));
        } else {
            turn_.result = SaveTurn::Result::Postponed;
            turn_.notices.emplace_back(ZipLogNotice::SavedWithNextChange{std::move(backup)});
        }
        return std::nullopt;
    }
    // Safe in the backup: replacing it loses nothing. All of it that a
    // catalogue can hold is remembered, so that should this save fail, a
    // later change anywhere in it is seen.
    memory_.lastKnown = std::move(outsideChange);
    return Replacement{.text = std::nullopt, .outsideChangeKept = std::move(backup)};
}

void SaveTransaction::Replace(const std::string& tableText, const Replacement& replacement,
                              const FileCheck& check) {
    const bool newFile = check.kind == FileCheck::Kind::Absent;
    const std::optional<Backup>& kept = replacement.outsideChangeKept;
    const std::string& text = replacement.text.value_or(tableText);
    AlsoKept also{.outsideChange = kept, .earlierContent = std::nullopt};
    Written written;
    if (newFile) {
        // Made where there was none, it never replaces a file that another
        // program made meanwhile: that one is read at the next turn.
        const NewFile made = files_.WriteNewFile(
            Catalogue::FileName, text, catalogue_.ZipProgramWriters.value_or(FileWriters{}));
        if (made.outcome == NewFile::Outcome::NameTaken) {
            turn_.result = SaveTurn::Result::Again;
            return;
        }
        if (made.outcome == NewFile::Outcome::Failed) {
            written.problem = SystemProblem(made.problem);
        }
    } else if (WrittenInPlace(check)) {
        written = WriteInPlace(text, kept ? kept->name : std::nullopt, also);
    } else if (const std::optional<std::string> problem = ReplaceWhole(text)) {
        written.problem = SystemProblem(*problem);
    }
    if (written.problem && !FileHolds(text)) {
        if (written.partWritten) {
            RememberTornWrite();
        }
        Fail(*written.problem, also, written.partWritten);
        return;
    }
    backups_.FileReplaced();
    Saved(text, StampOfWritten(text.size()), {});
    if (written.problem) {
        turn_.notices.emplace_back(ZipLogNotice::SavedThoughReported{*written.problem, also});
    } else if (kept) {
        turn_.notices.emplace_back(ZipLogNotice::OutsideChangeKeptAndReplaced{*kept});
    }
}

// A write reported as failed may have ended in the file all the same:
// close() failing after the bytes were written and flushed, or the flush of
// the folder after the rename. What the user is told is what the file holds.
bool SaveTransaction::FileHolds(const std::string& text) const {
    const FileContent now = files_.ReadUpTo(Catalogue::FileName, text.size());
    return now.read && now.bytes == text;
}

// What a write over the file left when it stopped midway, and could not be
// undone, is this window's own: the next save writes over it without
// calling it a change made outside Tarnwell.
void SaveTransaction::RememberTornWrite() {
    const KnownFile::Time lookedAt = FileMemory::Now();
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (const std::optional<ZipLogStart> start = ReadStartOfFile(files_, check.length)) {
        memory_.lastKnown = KnownFile{start->Bytes(), check.length, check.stamp, lookedAt};
    }
}

// A file gone since it was read is made anew with the owner it had then.
std::optional<std::string> SaveTransaction::ReplaceWhole(const std::string& text) {
    return catalogue_.ZipProgramWriters
               ? files_.ReplaceWholeAs(Catalogue::FileName, text, *catalogue_.ZipProgramWriters)
               : files_.ReplaceWhole(Catalogue::FileName, text);
}

// Written over where it is, the file could hold part of each version should
// the write stop midway: a copy is kept first, under a backup's name that no
// start-up clean-up takes for a leftover. It goes once the write is done, or
// has failed leaving the file as it was. A backup of the outside change made
// for this save is that copy already.
SaveTransaction::Written SaveTransaction::WriteInPlace(const std::string& text,
                                                       const std::optional<std::string>& keptAs,
                                                       AlsoKept& also) {
    std::optional<Backup> copy;
    if (!keptAs) {
        copy = backups_.KeepFile(false);
        if (!copy->name) {
            return {BackupFailed(SaveProblem::Kind::NoCopyBeforeWritingOver, *std::move(copy)),
                    false};
        }
    }
    const std::string copyName = keptAs ? *keptAs : *copy->name;
    const InPlaceWrite written = files_.RewriteInPlace(Catalogue::FileName, text, copyName);
    Written outcome{written.problem ? SystemProblem(*written.problem)
                                    : std::optional<SaveProblem>(),
                    written.partWritten};
    if (!keptAs) {
        if (written.partWritten) {
            also.earlierContent = std::move(copy);
        } else {
            files_.Remove(copyName);
        }
    }
    return outcome;
}

// Asked once a save: the answer takes a look at the file's other names.
bool SaveTransaction::WrittenInPlace(const FileCheck& check) {
    if (!writtenInPlace_) {
        writtenInPlace_ = backups_.IsWrittenInPlace(check);
    }
    return *writtenInPlace_;
}

// The file as this save left it, looked at while the lock still keeps every
// other Tarnwell's save out: the watch then knows it without reading it
// while the file system's clock is still in that tick.
FileStamp SaveTransaction::StampOfWritten(std::size_t length) const {
    const FileCheck after = files_.Check(Catalogue::FileName);
    return after.kind == FileCheck::Kind::File && after.length == length ? after.stamp
                                                                         : FileStamp{};
}

void SaveTransaction::Saved(const std::string& text, const FileStamp& stamp,
                            KnownFile::Time lookedAt) {
    memory_.lastKnown = KnownFile{text, text.size(), stamp, lookedAt};
    turn_.result = SaveTurn::Result::Saved;
}

void SaveTransaction::Fail(const SaveProblem& problem, const AlsoKept& also, bool partWritten) {
    turn_.result = SaveTurn::Result::NotSaved;
    turn_.failure = ZipLogNotice::NotSaved{SaveOccasion::Change, problem, also,
                                           FileLeftBy(files_, partWritten)};
}
