#include "catalogue/zip_log.h"

#include "catalogue/entry_merge.h"
#include "catalogue/outside_version.h"
#include "catalogue/save_transaction.h"
#include "catalogue/zip_log_format.h"
#include "platform/file_system.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// A file made by another writer between two looks is locked at the next
// turn; only a folder where files keep appearing and going needs more.
constexpr int MostSaveTurns = 8;

} // namespace

ZipLog::ZipLog(Catalogue& catalogue, FileSystem& files)
    : catalogue_(catalogue), files_(files), backups_(files) {}

LoadOutcome ZipLog::LoadZipLog() {
    const bool read = Load();
    return {read, std::exchange(notices_, {})};
}

bool ZipLog::Load() {
    catalogue_.ZipProgram = Catalogue::DefaultZipProgram;
    catalogue_.ZipProgramWriters.reset();
    files_.RemoveDebris(Catalogue::FileName);
    // What the file holds now may be a save made since that write, by a
    // program that takes no lock: it is kept before the copy goes over it.
    std::optional<Backup> current;
    const auto keepCurrent = [&] {
        current = backups_.Keep([&](const std::string& name) {
            return files_.CopyToNewFile(Catalogue::FileName, name);
        });
        return KeptBackup{current->name, current->problem};
    };
    if (std::optional<UnfinishedWrite> unfinished =
            files_.PutBackUnfinishedWrite(Catalogue::FileName, keepCurrent)) {
        Tell(ZipLogNotice::UnfinishedWriteFound{*std::move(unfinished), std::move(current)});
    }
    const KnownFile::Time lookedAt = FileMemory::Now();
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (check.kind == FileCheck::Kind::Absent) {
        return false;
    }
    if (check.kind == FileCheck::Kind::File && check.length == 0) {
        LeaveEmptyFileOfAnother();
        return false;
    }
    // Read no further than a full catalogue goes: the rest of a huge file
    // is copied into the backup as it stands, never held here.
    ZipLogStart start;
    start.Reserve(check.length);
    FileWriters writers;
    const std::optional<std::string> problem =
        check.kind == FileCheck::Kind::File
            ? files_.ReadFromStart(
                  Catalogue::FileName, [&](std::string_view block) { return start.Take(block); },
                  &writers)
            : check.problem;
    if (problem) {
        Tell(ZipLogNotice::NotReadAtStart{*problem});
        LeaveFileAlone(LeftAlone::NotReadAtStart);
        return false;
    }
    if (start.HasOverlongLine()) {
        Tell(ZipLogNotice::OverlongLine{});
        LeaveFileAlone(LeftAlone::NotACatalogue);
        return false;
    }
    memory_.lastKnown = KnownFile{start.TakeBytes(), check.length, check.stamp, lookedAt};
    startUpRefreshNext_ = true;
    const std::string& bytes = memory_.lastKnown->start;

    const ZipLogReading reading = ReadZipLog(bytes, catalogue_);
    memory_.takenIn = EntriesOf(catalogue_.ZipEntries);
    catalogue_.ZipProgramWriters = writers; // of the file these bytes came from
    TellWhoseFile(writers);
    readOnly_ = !check.writable;
    if (readOnly_) {
        Tell(ZipLogNotice::ReadOnly{});
    }
    // A file saved as UTF-16 is rewritten in 8 bits: every byte changes.
    const std::optional<std::string> rewrite = WriteZipLog(catalogue_);
    if (!rewrite || reading.isUtf16 || (*rewrite != bytes && !SameLines(bytes, *rewrite))) {
        if (readOnly_) { // kept once the file can be written, before the first save
            backupBeforeFirstSave_ = reading;
        } else {
            // A catalogue that cannot be written is never replaced: its
            // backup must be a copy of its own.
            KeepBeforeRewrite(reading, rewrite.has_value() && !backups_.IsWrittenInPlace(check));
        }
    }
    return true;
}

// An empty file is deleted, and the first change writes a new one. One that
// cannot be deleted (another user's, in a sticky folder) and is not the
// user's is never written into: what the user adds would be that user's.
void ZipLog::LeaveEmptyFileOfAnother() {
    if (files_.Remove(Catalogue::FileName)) {
        return;
    }
    FileWriters writers;
    if (files_.ReadFromStart(
            Catalogue::FileName, [](std::string_view) { return false; }, &writers) ||
        !writers.ownerIsThisUser) {
        Tell(ZipLogNotice::EmptyFileOfAnother{writers.owner});
        LeaveFileAlone(LeftAlone::EmptyFileOfAnother);
    }
}

// Said once when the catalogue read is another user's file, at start or
// when another user's file took its place.
void ZipLog::TellWhoseFile(const FileWriters& writers) {
    if (std::optional<ZipLogNotice::AnotherUsersFile> told = memory_.WhoseFile(writers)) {
        Tell(*std::move(told));
    }
}

void ZipLog::KeepBeforeRewrite(const ZipLogReading& reading, bool replacedNext) {
    Backup backup = backups_.KeepFile(replacedNext);
    if (!backup.name) {
        LeaveFileAlone(LeftAlone::NoBackupBeforeRewrite);
    }
    Tell(ZipLogNotice::NotAsTarnwellWrites{reading, std::move(backup)});
}

SaveOutcome ZipLog::SaveZipLog() {
    Save(std::exchange(startUpRefreshNext_, false) ? SaveOccasion::StartUp : SaveOccasion::Change);
    return {std::exchange(tookInOutsideChange_, false), std::exchange(notices_, {})};
}

CloseOutcome ZipLog::SaveBeforeEnd() {
    if (!unsavedChange_ && !outsideVersionNotTakenIn_) {
        return {};
    }
    Save(SaveOccasion::Close);
    CloseOutcome outcome{std::exchange(notices_, {}), std::nullopt};
    if (unsavedChange_ || outsideVersionNotTakenIn_) {
        outcome.refusal = closeRefusal_.value_or(CloseRefusal{});
    }
    return outcome;
}

// Each step either hands on to the next or ends the save, having told
// the user whatever went wrong.
void ZipLog::Save(SaveOccasion occasion) {
    if (readOnly_ && occasion != SaveOccasion::StartUp) {
        LookAgainWhetherReadOnly();
    }
    if (const std::optional<LeftAlone> whyNot = WhyNotSaved()) {
        ReportNotSaved(occasion, *whyNot);
        return;
    }
    if (occasion == SaveOccasion::StartUp && IsInOwnFormAsRead()) {
        return;
    }
    SaveTurn turn;
    turn.result = SaveTurn::Result::Again;
    for (int turns = 0; turn.result == SaveTurn::Result::Again && turns < MostSaveTurns; ++turns) {
        turn =
            SaveTransaction(catalogue_, files_, backups_, memory_, occasion == SaveOccasion::Close)
                .Run();
        tookInOutsideChange_ = tookInOutsideChange_ || turn.tookInOutsideChange;
        for (ZipLogNotice::Any& notice : turn.notices) {
            Tell(std::move(notice));
        }
    }
    switch (turn.result) {
    case SaveTurn::Result::Saved:
        unsavedChange_ = false;
        outsideVersionNotTakenIn_ = false;
        return;
    case SaveTurn::Result::Postponed:
        unsavedChange_ = unsavedChange_ || occasion == SaveOccasion::Change;
        return;
    case SaveTurn::Result::NotSaved:
        ReportUnsaved(occasion, *std::move(turn.failure));
        return;
    case SaveTurn::Result::Again:
        break;
    }
    ReportUnsaved(occasion, ZipLogNotice::NotSaved{occasion,
                                                   Problem(SaveProblem::Kind::KeptAppearing),
                                                   {},
                                                   FileLeftBy(files_, false)});
}

namespace {

// What is in one list and not in the other, each entry counted as often as
// it is there.
EntryList Without(EntryList entries, const EntryList& taken) {
    for (const ZipEntry& entry : taken) {
        const auto found = std::find(entries.begin(), entries.end(), entry);
        if (found != entries.end()) {
            entries.erase(found);
        }
    }
    return entries;
}

} // namespace

ReloadOutcome ZipLog::ReadAgainIfChangedOutside() {
    const bool changed = Reload();
    return {changed, std::exchange(notices_, {})};
}

bool ZipLog::Reload() {
    if (unsavedChange_ || leftAloneBecause_) {
        return false;
    }
    // A file gone meanwhile is written again by the next change; one that
    // the look tells unchanged, or that shows Tarnwell's own save still
    // within its clock tick, is not read.
    const KnownFile::Time lookedAt = FileMemory::Now();
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (check.kind != FileCheck::Kind::File || memory_.MayWaitForLaterLook(check, lookedAt)) {
        return false;
    }
    // Most often the file is as this window last saw it, which its bytes
    // tell before its entries are read out of them; then the look proves it.
    FileWriters writers;
    std::optional<ZipLogStart> start = ReadStartOfFile(files_, check.length, &writers);
    if (!start) {
        return false;
    }
    if (memory_.IsLastKnown(start->Bytes(), check.length)) {
        memory_.lastKnown->stamp = check.stamp;
        memory_.lastKnown->lookedAt = lookedAt;
        return false;
    }
    const std::unique_ptr<Catalogue> outside = CatalogueIn(*start, catalogue_, memory_.lastKnown);
    const EntryList theirs = outside ? EntriesOf(outside->ZipEntries) : EntryList();
    if (outside) {
        MergeUnsavedEdits(*outside);
    }
    // A version that cannot be taken in live (UTF-16, another archive
    // program, a blank line) lacks what the list shows until the next change
    // merges it or keeps it as a backup; so does one whose dropped entries
    // could not be kept. Close saves them, or asks. A later version that can
    // be taken in still is: the list then holds nothing the file lacks.
    if (!outside || !KeepListBeforeReload(*outside)) {
        outsideVersionNotTakenIn_ = catalogue_.ZipEntries.SlotForRow(0).has_value();
        return false;
    }
    outsideVersionNotTakenIn_ = false;
    catalogue_.ZipEntries = outside->ZipEntries;
    memory_.takenIn = theirs;
    catalogue_.ZipProgram = outside->ZipProgram;
    catalogue_.ZipProgramWriters = writers; // of the file taken in, judged again
    TellWhoseFile(writers);
    memory_.lastKnown = KnownFile{start->TakeBytes(), check.length, check.stamp, lookedAt};
    backupBeforeFirstSave_.reset(); // what it would have kept is gone from the file
    return true;
}

// A double-click's trim of a path is a change that the file lacks until the
// next save: what another program saved meanwhile is merged with it, not put
// in its place.
void ZipLog::MergeUnsavedEdits(Catalogue& outside) const {
    if (!memory_.lastKnown || WriteZipLog(catalogue_) == memory_.lastKnown->start) {
        return;
    }
    if (std::optional<EntryList> merged =
            MergedWith(EntriesOf(outside.ZipEntries), catalogue_, memory_.lastKnown)) {
        FillTable(outside.ZipEntries, *std::move(merged));
    }
}

// An editor that read the file before this window's change, and saved after
// it, drops that change without a lock or a word: an entry that this window
// added or edited since it last took in the file, and that the version read
// now lacks, is kept first, with the list as it stands, and the user told.
// Another Tarnwell's Delete of an entry that was there before is no loss.
bool ZipLog::KeepListBeforeReload(const Catalogue& outside) {
    const EntryList ownDropped = Without(
        Without(EntriesOf(catalogue_.ZipEntries), EntriesOf(outside.ZipEntries)), memory_.takenIn);
    if (ownDropped.empty()) {
        return true;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        return false;
    }
    Backup backup = backups_.Keep(
        [&](const std::string& name) { return files_.WriteNewFile(name, *text, {}); });
    if (!backup.name) {
        return false;
    }
    Tell(ZipLogNotice::ListKeptBeforeReload{ownDropped.size(), std::move(backup)});
    return true;
}

// The start-up refresh of a file already in Tarnwell's own form writes
// nothing, so it neither takes the writers' lock nor reads the file again: a
// start costs its one read, and waits for no other Tarnwell's save.
bool ZipLog::IsInOwnFormAsRead() const {
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    const std::optional<KnownFile>& lastKnown = memory_.lastKnown;
    return text && lastKnown && lastKnown->length == text->size() && lastKnown->start == *text;
}

// A file made writable since (chmod u+w, attrib -r) is saved from now on,
// and kept first if the start-up rewrite would have kept it.
void ZipLog::LookAgainWhetherReadOnly() {
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (check.kind == FileCheck::Kind::File && !check.writable) {
        return;
    }
    readOnly_ = false;
    if (check.kind == FileCheck::Kind::Absent) {
        backupBeforeFirstSave_.reset(); // gone meanwhile: nothing of it is left to keep
    }
    if (backupBeforeFirstSave_) {
        KeepBeforeRewrite(*std::exchange(backupBeforeFirstSave_, std::nullopt),
                          WriteZipLog(catalogue_).has_value() && !backups_.IsWrittenInPlace(check));
    }
}

std::optional<LeftAlone> ZipLog::WhyNotSaved() const {
    if (leftAloneBecause_) {
        return leftAloneBecause_;
    }
    if (readOnly_) {
        return LeftAlone::ReadOnly;
    }
    return std::nullopt;
}

// What the list shows and the file lacks is never lost without a word: each
// change says it is not saved, and Close asks.
void ZipLog::ReportNotSaved(SaveOccasion occasion, LeftAlone whyNotSaved) {
    switch (occasion) {
    case SaveOccasion::StartUp: // told as the file was read
        return;
    case SaveOccasion::Change:
        unsavedChange_ = true;
        Tell(ZipLogNotice::ChangeNotSaved{whyNotSaved});
        return;
    case SaveOccasion::Close:
        closeRefusal_ = whyNotSaved;
        return;
    }
}

void ZipLog::LeaveFileAlone(LeftAlone whyNotSaved) {
    leftAloneBecause_ = whyNotSaved;
}

void ZipLog::ReportUnsaved(SaveOccasion occasion, ZipLogNotice::NotSaved notSaved) {
    notSaved.occasion = occasion;
    if (occasion == SaveOccasion::Close) {
        closeRefusal_ = std::move(notSaved);
        return;
    }
    unsavedChange_ = unsavedChange_ || occasion == SaveOccasion::Change;
    Tell(std::move(notSaved));
}

void ZipLog::Tell(ZipLogNotice::Any notice) {
    notices_.push_back(std::move(notice));
}
