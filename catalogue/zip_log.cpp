#include "catalogue/zip_log.h"

#include "catalogue/backup_names.h"
#include "catalogue/entry_merge.h"
#include "catalogue/zip_log_format.h"
#include "platform/file_system.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace {

constexpr int LastBackupNumber = 9999;
// Backups the user deleted in a row, past which no later one is looked for:
// a catalogue that has other names would otherwise look at all 10,000 names
// before every save.
constexpr int LongestGapInBackups = 32;
// A file made by another writer between two looks is locked at the next
// turn; only a folder where files keep appearing and going needs more.
constexpr int MostSaveTurns = 8;

SaveProblem Problem(SaveProblem::Kind kind, std::string problem = {}) {
    SaveProblem made;
    made.kind = kind;
    made.problem = std::move(problem);
    return made;
}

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

ZipLog::ZipLog(Catalogue& catalogue, FileSystem& files) : catalogue_(catalogue), files_(files) {}

ZipLog::~ZipLog() = default;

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
        current = KeepInBackup([&](const std::string& name) {
            return files_.CopyToNewFile(Catalogue::FileName, name);
        });
        return KeptBackup{current->name, current->problem};
    };
    if (std::optional<UnfinishedWrite> unfinished =
            files_.PutBackUnfinishedWrite(Catalogue::FileName, keepCurrent)) {
        Tell(ZipLogNotice::UnfinishedWriteFound{*std::move(unfinished), std::move(current)});
    }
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
    lastKnown_ = KnownFile{start.Bytes(), check.length};
    startUpRefreshNext_ = true;

    const ZipLogReading reading = ReadZipLog(start.Bytes(), catalogue_);
    takenIn_ = EntriesOf(catalogue_.ZipEntries);
    catalogue_.ZipProgramWriters = writers; // of the file these bytes came from
    TellWhoseFile(writers);
    readOnly_ = !check.writable;
    if (readOnly_) {
        Tell(ZipLogNotice::ReadOnly{});
    }
    // A file saved as UTF-16 is rewritten in 8 bits: every byte changes.
    const std::optional<std::string> rewrite = WriteZipLog(catalogue_);
    if (!rewrite || reading.isUtf16 ||
        (*rewrite != start.Bytes() && !SameLines(start.Bytes(), *rewrite))) {
        if (readOnly_) { // kept once the file can be written, before the first save
            backupBeforeFirstSave_ = reading;
        } else {
            // A catalogue that cannot be written is never replaced: its
            // backup must be a copy of its own.
            KeepBeforeRewrite(reading, rewrite.has_value());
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
    if (writers.ownerIsThisUser) {
        toldOwner_.reset();
    } else if (toldOwner_ != writers.owner) {
        toldOwner_ = writers.owner;
        Tell(ZipLogNotice::AnotherUsersFile{writers.owner});
    }
}

void ZipLog::KeepBeforeRewrite(const ZipLogReading& reading, bool rewritten) {
    Backup backup = KeepBackup(rewritten);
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
    bool again = true;
    for (int turn = 0; again && turn < MostSaveTurns; ++turn) {
        again = SaveUnderLock(occasion);
        saveLock_.reset();
    }
    if (again) {
        ReportUnsaved(occasion, Problem(SaveProblem::Kind::KeptAppearing));
    }
}

// From the read that looks for another program's change to the end of the
// write, no other Tarnwell writes the file: each waits for the lock in turn,
// and takes in what the one before it saved.
bool ZipLog::SaveUnderLock(SaveOccasion occasion) {
    SaveLockRequest request =
        files_.LockForSaving(Catalogue::FileName, std::chrono::seconds(LockWaitSeconds));
    switch (request.outcome) {
    case SaveLockRequest::Outcome::Busy:
        ReportUnsaved(occasion, [] {
            SaveProblem busy = Problem(SaveProblem::Kind::LockBusy);
            busy.waitedSeconds = LockWaitSeconds;
            return busy;
        }());
        return false;
    case SaveLockRequest::Outcome::Failed:
        ReportUnsaved(occasion, Problem(SaveProblem::Kind::LockFailed, request.problem));
        return false;
    case SaveLockRequest::Outcome::Held:
    case SaveLockRequest::Outcome::NoFile:
        break;
    }
    saveLock_ = std::move(request.lock);
    const bool noFile = request.outcome == SaveLockRequest::Outcome::NoFile;
    // A write cut short earlier, by any Tarnwell: its copy stays a backup,
    // and no later start puts it back over this save.
    if (!noFile) {
        for (const std::string& copy : files_.EndUnfinishedWrites(Catalogue::FileName)) {
            Tell(ZipLogNotice::UnfinishedWriteEnded{copy});
        }
    }
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (noFile && check.kind != FileCheck::Kind::Absent) {
        return true;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        ReportUnsaved(occasion, Problem(SaveProblem::Kind::NotWritable));
        return false;
    }
    const std::optional<Replacement> replacement = PrepareReplacement(occasion, *text, check);
    return replacement &&
           !Replace(occasion, *text, *replacement, check.kind == FileCheck::Kind::Absent);
}

// Whatever another program or a text editor wrote since is kept before
// the file is replaced. Only as much is read as tells it apart from the
// text to write and from what was last known.
std::optional<ZipLog::Replacement>
ZipLog::PrepareReplacement(SaveOccasion occasion, const std::string& text, const FileCheck& check) {
    if (check.kind != FileCheck::Kind::File) {
        return Replacement{};
    }
    const std::size_t limit = std::max(lastKnown_ ? lastKnown_->start.size() : 0, text.size());
    const FileContent current = files_.ReadUpTo(Catalogue::FileName, limit);
    if (!current.read) {
        ReportUnsaved(occasion, Problem(SaveProblem::Kind::NotReadBeforeSave, current.problem));
        return std::nullopt;
    }
    if (current.bytes == text) { // a file merely being read is never replaced
        RememberSaved(text);
        return std::nullopt;
    }
    if (IsLastKnown(current.bytes, check.length) || current.bytes.empty()) {
        return Replacement{};
    }
    // At Close a merge would change the entries under a list that the
    // question leaves as it is: there the other version is kept as a backup.
    if (std::optional<std::string> merged =
            occasion != SaveOccasion::Close ? MergeOutsideChange(check.length) : std::nullopt) {
        return Replacement{.text = std::move(merged), .outsideChangeKept = std::nullopt};
    }
    return KeepOutsideChange(occasion, KnownFile{current.bytes, check.length});
}

namespace {

void FillTable(ZipEntryTable& table, const EntryList& entries) {
    for (int slot = 0; slot < ZipEntryTable::SlotCount; ++slot) {
        const auto place = static_cast<std::size_t>(slot);
        table[slot] = place < entries.size() ? entries[place] : ZipEntry{};
    }
}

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

// Another Tarnwell (on another machine, through a share or a sync tool) or a
// text editor saved the catalogue since this window last read or wrote it:
// both sides' changes are kept, and the list shows them. Only a catalogue in
// Tarnwell's own form, whose line 1 changed on one side at most, is merged; anything
// else is kept as a backup instead.
std::optional<std::string> ZipLog::MergeOutsideChange(std::uintmax_t length) {
    std::string outsideBytes;
    const std::unique_ptr<Catalogue> outside = ReadOutsideVersion(outsideBytes);
    if (!outside) {
        return std::nullopt;
    }
    const auto common = std::make_unique<Catalogue>();
    if (lastKnown_) {
        ReadZipLog(lastKnown_->start, *common);
    }
    const std::optional<EntryList> merged =
        MergeEntries(EntriesOf(common->ZipEntries), EntriesOf(outside->ZipEntries),
                     EntriesOf(catalogue_.ZipEntries));
    if (!merged || merged->size() > static_cast<std::size_t>(ZipEntryTable::Capacity)) {
        return std::nullopt;
    }
    FillTable(catalogue_.ZipEntries, *merged);
    catalogue_.ZipProgram = outside->ZipProgram;
    catalogue_.ZipProgramWriters = outside->ZipProgramWriters; // judged again
    TellWhoseFile(*outside->ZipProgramWriters);
    // The table holds that version now: should this save fail, the next one
    // finds nothing new there.
    lastKnown_ = KnownFile{std::move(outsideBytes), length};
    takenIn_ = EntriesOf(outside->ZipEntries);
    tookInOutsideChange_ = true;
    return WriteZipLog(catalogue_);
}

std::optional<ZipLog::Replacement> ZipLog::KeepOutsideChange(SaveOccasion occasion,
                                                             KnownFile outsideChange) {
    Backup backup = KeepBackup(true);
    if (!backup.name) {
        if (occasion == SaveOccasion::Close) {
            ReportUnsaved(occasion, BackupFailed(SaveProblem::Kind::OutsideChangeNotKept, backup));
        } else {
            unsavedChange_ = occasion == SaveOccasion::Change || unsavedChange_;
            Tell(ZipLogNotice::SavedWithNextChange{std::move(backup)});
        }
        return std::nullopt;
    }
    // Safe in the backup: replacing it loses nothing. All of it that a
    // catalogue can hold is remembered, so that should this save fail, a
    // later change anywhere in it is seen.
    if (const std::optional<ZipLogStart> start = ReadStartOfFile()) {
        outsideChange.start = start->Bytes();
    }
    lastKnown_ = std::move(outsideChange);
    return Replacement{.text = std::nullopt, .outsideChangeKept = std::move(backup)};
}

std::optional<ZipLogStart> ZipLog::ReadStartOfFile(FileWriters* writers) const {
    ZipLogStart start;
    if (files_.ReadFromStart(
            Catalogue::FileName, [&](std::string_view block) { return start.Take(block); },
            writers)) {
        return std::nullopt;
    }
    return start;
}

std::unique_ptr<Catalogue> ZipLog::ReadOutsideVersion(std::string& bytes) const {
    FileWriters writers;
    const std::optional<ZipLogStart> start = ReadStartOfFile(&writers);
    std::unique_ptr<Catalogue> outside = start ? CatalogueIn(*start) : nullptr;
    if (outside) {
        bytes = start->Bytes();
        outside->ZipProgramWriters = writers;
    }
    return outside;
}

std::unique_ptr<Catalogue> ZipLog::CatalogueIn(const ZipLogStart& start) const {
    if (start.HasOverlongLine()) {
        return nullptr;
    }
    auto outside = std::make_unique<Catalogue>();
    const ZipLogReading reading = ReadZipLog(start.Bytes(), *outside);
    const std::optional<std::string> outsideText = WriteZipLog(*outside);
    if (!outsideText || reading.entriesLeftOut || reading.isUtf16 ||
        !SameLines(start.Bytes(), *outsideText) || !TakesLineOneOf(*outside)) {
        return nullptr;
    }
    return outside;
}

// Line 1 by the rule the entries follow: changed outside alone, the outside
// version is taken; changed here too, the catalogue is not taken in. This
// window never changes it, so it is changed here only when the line the
// window read is no longer the one it last read or wrote.
bool ZipLog::TakesLineOneOf(const Catalogue& outside) const {
    if (outside.ZipProgram == catalogue_.ZipProgram) {
        return true;
    }
    if (!lastKnown_) {
        return false;
    }
    const auto common = std::make_unique<Catalogue>();
    ReadZipLog(lastKnown_->start, *common);
    return common->ZipProgram == catalogue_.ZipProgram;
}

ReloadOutcome ZipLog::ReadAgainIfChangedOutside() {
    const bool changed = Reload();
    return {changed, std::exchange(notices_, {})};
}

bool ZipLog::Reload() {
    if (unsavedChange_ || leftAloneBecause_) {
        return false;
    }
    // A file gone meanwhile is written again by the next change.
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (check.kind != FileCheck::Kind::File) {
        return false;
    }
    // Most often the file is as this window last saw it, which its bytes
    // tell before its entries are read out of them.
    FileWriters writers;
    const std::optional<ZipLogStart> start = ReadStartOfFile(&writers);
    if (!start || IsLastKnown(start->Bytes(), check.length)) {
        return false;
    }
    const std::unique_ptr<Catalogue> outside = CatalogueIn(*start);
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
    takenIn_ = theirs;
    catalogue_.ZipProgram = outside->ZipProgram;
    catalogue_.ZipProgramWriters = writers; // of the file taken in, judged again
    TellWhoseFile(writers);
    lastKnown_ = KnownFile{start->Bytes(), check.length};
    backupBeforeFirstSave_.reset(); // what it would have kept is gone from the file
    return true;
}

// A double-click's trim of a path is a change that the file lacks until the
// next save: what another program saved meanwhile is merged with it, not put
// in its place.
void ZipLog::MergeUnsavedEdits(Catalogue& outside) const {
    if (!lastKnown_ || WriteZipLog(catalogue_) == lastKnown_->start) {
        return;
    }
    const auto common = std::make_unique<Catalogue>();
    ReadZipLog(lastKnown_->start, *common);
    const std::optional<EntryList> merged =
        MergeEntries(EntriesOf(common->ZipEntries), EntriesOf(outside.ZipEntries),
                     EntriesOf(catalogue_.ZipEntries));
    if (merged && merged->size() <= static_cast<std::size_t>(ZipEntryTable::Capacity)) {
        FillTable(outside.ZipEntries, *merged);
    }
}

// An editor that read the file before this window's change, and saved after
// it, drops that change without a lock or a word: an entry that this window
// added or edited since it last took in the file, and that the version read
// now lacks, is kept first, with the list as it stands, and the user told.
// Another Tarnwell's Delete of an entry that was there before is no loss.
bool ZipLog::KeepListBeforeReload(const Catalogue& outside) {
    const EntryList ownDropped =
        Without(Without(EntriesOf(catalogue_.ZipEntries), EntriesOf(outside.ZipEntries)), takenIn_);
    if (ownDropped.empty()) {
        return true;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        return false;
    }
    Backup backup =
        KeepInBackup([&](const std::string& name) { return files_.WriteNewFile(name, *text, {}); });
    if (!backup.name) {
        return false;
    }
    Tell(ZipLogNotice::ListKeptBeforeReload{ownDropped.size(), std::move(backup)});
    return true;
}

bool ZipLog::Replace(SaveOccasion occasion, const std::string& tableText,
                     const Replacement& replacement, bool newFile) {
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
            return false;
        }
        if (made.outcome == NewFile::Outcome::Failed) {
            written.problem = SystemProblem(made.problem);
        }
    } else if (IsWrittenInPlace()) {
        written = WriteInPlace(text, kept ? kept->name : std::nullopt, also);
    } else if (const std::optional<std::string> problem = ReplaceWhole(text)) {
        written.problem = SystemProblem(*problem);
    }
    if (written.problem && !FileHolds(text)) {
        if (written.partWritten) {
            RememberTornWrite();
        }
        ReportUnsaved(occasion, *written.problem, also, written.partWritten);
        return true;
    }
    linkedBackup_.reset(); // the name has a file of its own now
    RememberSaved(text);
    if (written.problem) {
        Tell(ZipLogNotice::SavedThoughReported{*written.problem, also});
    } else if (kept) {
        Tell(ZipLogNotice::OutsideChangeKeptAndReplaced{*kept});
    }
    return true;
}

// A write reported as failed may have ended in the file all the same:
// close() failing after the bytes were written and flushed, or the flush of
// the folder after the rename. What the user is told is what the file holds.
bool ZipLog::FileHolds(const std::string& text) const {
    const FileContent now = files_.ReadUpTo(Catalogue::FileName, text.size());
    return now.read && now.bytes == text;
}

// What a write over the file left when it stopped midway, and could not be
// undone, is this window's own: the next save writes over it without
// calling it a change made outside Tarnwell.
void ZipLog::RememberTornWrite() {
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (const std::optional<ZipLogStart> start = ReadStartOfFile()) {
        lastKnown_ = KnownFile{start->Bytes(), check.length};
    }
}

// A file gone since it was read is made anew with the owner it had then.
std::optional<std::string> ZipLog::ReplaceWhole(const std::string& text) {
    return catalogue_.ZipProgramWriters
               ? files_.ReplaceWholeAs(Catalogue::FileName, text, *catalogue_.ZipProgramWriters)
               : files_.ReplaceWhole(Catalogue::FileName, text);
}

// IsWrittenInPlace: whether the save writes over the catalogue where it is
// (RewriteInPlace) rather than putting a new file in its place, which would
// part it from its other names (hard links, which would go on showing the
// old list) or take it from its owner and group. A backup that is the file
// itself under another name (made for this save, or for one that failed,
// in this run or an earlier one) does not count as another name: counted,
// it would have the save write over that backup too.
bool ZipLog::IsWrittenInPlace() const {
    const FileCheck check = files_.Check(Catalogue::FileName);
    if (check.kind != FileCheck::Kind::File) {
        return false;
    }
    const FileTies ties = files_.TiesOf(Catalogue::FileName);
    if (!ties.ownerPassesToNewFile) {
        return true;
    }
    unsigned names = ties.names;
    const auto leaveOutIfTheFile = [&](const std::string& backup) {
        names -= names > 1 && files_.AreOneFile(Catalogue::FileName, backup) ? 1 : 0;
    };
    if (linkedBackup_) {
        leaveOutIfTheFile(*linkedBackup_);
    }
    // Past a backup the user deleted too: the series goes on after the gap.
    const std::string holder = files_.ContentName(Catalogue::FileName);
    for (int number = 0, absent = 0;
         names > 1 && number <= LastBackupNumber && absent < LongestGapInBackups; ++number) {
        const std::string backup = BackupOf(holder, number);
        if (files_.Check(backup).kind == FileCheck::Kind::Absent) {
            ++absent;
            continue;
        }
        absent = 0;
        if (backup != linkedBackup_) {
            leaveOutIfTheFile(backup);
        }
    }
    return names > 1;
}

// Written over where it is, the file could hold part of each version should
// the write stop midway: a copy is kept first, under a backup's name that no
// start-up clean-up takes for a leftover. It goes once the write is done, or
// has failed leaving the file as it was. A backup of the outside change made
// for this save is that copy already.
ZipLog::Written ZipLog::WriteInPlace(const std::string& text,
                                     const std::optional<std::string>& keptAs, AlsoKept& also) {
    std::optional<Backup> copy;
    if (!keptAs) {
        copy = KeepBackup(false);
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

void ZipLog::RememberSaved(const std::string& text) {
    lastKnown_ = KnownFile{text, text.size()};
    unsavedChange_ = false;
    outsideVersionNotTakenIn_ = false;
}

// The start-up refresh of a file already in Tarnwell's own form writes
// nothing, so it neither takes the writers' lock nor reads the file again: a
// start costs its one read, and waits for no other Tarnwell's save.
bool ZipLog::IsInOwnFormAsRead() const {
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    return text && lastKnown_ && lastKnown_->length == text->size() && lastKnown_->start == *text;
}

bool ZipLog::IsLastKnown(const std::string& start, std::uintmax_t length) const {
    return lastKnown_ && lastKnown_->length == length &&
           start.compare(0, lastKnown_->start.size(), lastKnown_->start) == 0;
}

// A backup is made beside the file that holds the content, so that it is
// as private as that file's own folder keeps it. When every numbered name is
// taken (by another user, perhaps), a name of its own that no one can
// foretell keeps it all the same, and the user is told.
Backup ZipLog::KeepBackup(bool replacedNext) {
    // The file itself as the backup only when a new file takes its place:
    // one written over would change the backup with it.
    replacedNext = replacedNext && !IsWrittenInPlace();
    Backup kept = KeepInBackup([&](const std::string& name) {
        return replacedNext ? files_.KeepBeforeReplacing(Catalogue::FileName, name)
                            : files_.CopyToNewFile(Catalogue::FileName, name);
    });
    if (kept.name && replacedNext) {
        linkedBackup_ = kept.name;
    }
    return kept;
}

Backup ZipLog::KeepInBackup(const KeepAs& keep) {
    const std::string holder = files_.ContentName(Catalogue::FileName);
    for (int number = 0; number <= LastBackupNumber; ++number) {
        const std::string name = BackupOf(holder, number);
        if (files_.Check(name).kind != FileCheck::Kind::Absent) {
            continue;
        }
        if (std::optional<Backup> kept = KeepBackupAs(name, keep)) {
            return *std::move(kept);
        }
    }
    Backup seriesTaken;
    seriesTaken.seriesFirst = BackupOf(holder, 0);
    seriesTaken.seriesLast = BackupOf(holder, LastBackupNumber);
    // Names of their own are never taken this many times in a row.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (std::optional<Backup> kept = KeepBackupAs(SpareBackupOf(holder), keep)) {
            if (kept->name) {
                kept->seriesFirst = seriesTaken.seriesFirst;
                kept->seriesLast = seriesTaken.seriesLast;
            }
            return *std::move(kept);
        }
    }
    return seriesTaken;
}

// The backup under this name, its failure, or nothing when the name was
// taken meanwhile.
std::optional<Backup> ZipLog::KeepBackupAs(const std::string& name, const KeepAs& keep) {
    const NewFile written = keep(name);
    switch (written.outcome) {
    case NewFile::Outcome::Written:
        return Backup{name, {}, std::nullopt, std::nullopt};
    case NewFile::Outcome::Failed:
        return Backup{std::nullopt, written.problem, std::nullopt, std::nullopt};
    case NewFile::Outcome::NameTaken:
        break;
    }
    return std::nullopt;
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
                          WriteZipLog(catalogue_).has_value());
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

void ZipLog::ReportUnsaved(SaveOccasion occasion, const SaveProblem& problem, const AlsoKept& also,
                           bool partWritten) {
    const auto left = [&] {
        if (partWritten) {
            return FileLeft::PartWritten;
        }
        switch (files_.Check(Catalogue::FileName).kind) {
        case FileCheck::Kind::Absent:
            return FileLeft::Absent;
        case FileCheck::Kind::NotAFile:
            return FileLeft::NotAFile;
        case FileCheck::Kind::File:
        case FileCheck::Kind::Inaccessible:
            break;
        }
        return FileLeft::AsItWas;
    };
    const ZipLogNotice::NotSaved notSaved{occasion, problem, also, left()};
    if (occasion == SaveOccasion::Close) {
        closeRefusal_ = notSaved;
        return;
    }
    unsavedChange_ = unsavedChange_ || occasion == SaveOccasion::Change;
    Tell(notSaved);
}

void ZipLog::Tell(ZipLogNotice::Any notice) {
    notices_.push_back(std::move(notice));
}
