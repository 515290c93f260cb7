#include "catalogue/zip_log.h"

#include "catalogue/entry_merge.h"
#include "catalogue/zip_log_format.h"
#include "catalogue/zip_log_messages.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"
#include "platform/temporary_names.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int LastBackupNumber = 9999;

} // namespace

ZipLog::ZipLog(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime)
    : catalogue_(catalogue), files_(files), runtime_(runtime) {}

bool ZipLog::LoadZipLog() {
    catalogue_.ZipProgram = Catalogue::DefaultZipProgram;
    catalogue_.ZipProgramWriters.reset();
    files_.RemoveDebris(FileName);
    if (const std::optional<UnfinishedWrite> unfinished = files_.PutBackUnfinishedWrite(FileName)) {
        runtime_.ShowMessage(
            unfinished->problem
                ? ZipLogMessages::UnfinishedWriteNotPutBack(unfinished->copy, *unfinished->problem)
                : ZipLogMessages::UnfinishedWritePutBack(unfinished->copy));
    }
    const FileCheck check = files_.Check(FileName);
    if (check.kind == FileCheck::Kind::Absent) {
        return false;
    }
    if (check.kind == FileCheck::Kind::File && check.length == 0) {
        files_.Remove(FileName);
        return false;
    }
    // Read no further than a full catalogue goes: the rest of a huge file
    // is copied into the backup as it stands, never held here.
    ZipLogStart start;
    FileWriters writers;
    const std::optional<std::string> problem =
        check.kind == FileCheck::Kind::File
            ? files_.ReadFromStart(
                  FileName, [&](std::string_view block) { return start.Take(block); }, &writers)
            : check.problem;
    if (problem) {
        runtime_.ShowMessage(ZipLogMessages::NotReadAtStart(*problem));
        LeaveFileAlone(ZipLogMessages::NotReadAtStartReason());
        return false;
    }
    if (start.HasOverlongLine()) {
        runtime_.ShowMessage(ZipLogMessages::OverlongLine());
        LeaveFileAlone(ZipLogMessages::NotACatalogueReason());
        return false;
    }
    lastKnown_ = KnownFile{start.Bytes(), check.length};
    startUpRefreshNext_ = true;

    const ZipLogReading reading = ReadZipLog(start.Bytes(), catalogue_);
    catalogue_.ZipProgramWriters = writers; // of the file these bytes came from
    readOnly_ = !check.writable;
    if (readOnly_) {
        runtime_.ShowMessage(ZipLogMessages::ReadOnly());
    }
    // A file saved as UTF-16 is rewritten in 8 bits: every byte changes.
    const std::optional<std::string> rewrite = WriteZipLog(catalogue_);
    if (!rewrite || reading.unicodeMark ||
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

void ZipLog::KeepBeforeRewrite(const ZipLogReading& reading, bool rewritten) {
    std::string notice = ZipLogMessages::NotAsTarnwellWrites(reading);
    const Backup backup = KeepBackup(rewritten);
    if (!backup.name) {
        notice += ZipLogMessages::NoBackupBeforeRewrite(backup.problem);
        LeaveFileAlone(ZipLogMessages::NoBackupBeforeRewriteReason());
    } else {
        notice += ZipLogMessages::KeptBeforeRewrite(*backup.name) + backup.told;
    }
    runtime_.ShowMessage(notice);
}

bool ZipLog::SaveZipLog() {
    Save(std::exchange(startUpRefreshNext_, false) ? Occasion::StartUp : Occasion::Change);
    return std::exchange(tookInOutsideChange_, false);
}

bool ZipLog::MayEndProgram() {
    if (!unsavedChange_) {
        return true;
    }
    Save(Occasion::Close);
    return !unsavedChange_ || runtime_.AskYesOrNo(ZipLogMessages::CloseAnyway(closeQuestion_));
}

// Each step either hands on to the next or ends the save, having told
// the user whatever went wrong.
void ZipLog::Save(Occasion occasion) {
    if (readOnly_ && occasion != Occasion::StartUp) {
        LookAgainWhetherReadOnly();
    }
    if (const std::optional<std::string> whyNot = WhyNotSaved()) {
        ReportNotSaved(occasion, *whyNot);
        return;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        ReportUnsaved(occasion, ZipLogMessages::CatalogueNotWritable());
        return;
    }
    if (const std::optional<Replacement> replacement = PrepareReplacement(occasion, *text)) {
        Replace(occasion, *text, *replacement);
    }
}

// Whatever another program or a text editor wrote since is kept before
// the file is replaced. Only as much is read as tells it apart from the
// text to write and from what was last known.
std::optional<ZipLog::Replacement> ZipLog::PrepareReplacement(Occasion occasion,
                                                              const std::string& text) {
    const FileCheck check = files_.Check(FileName);
    if (check.kind != FileCheck::Kind::File) {
        return Replacement{};
    }
    const std::size_t limit = std::max(lastKnown_ ? lastKnown_->start.size() : 0, text.size());
    const FileContent current = files_.ReadUpTo(FileName, limit);
    if (!current.read) {
        ReportUnsaved(occasion, ZipLogMessages::NotReadBeforeSave(current.problem));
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
            occasion != Occasion::Close ? MergeOutsideChange(check.length) : std::nullopt) {
        return Replacement{
            .text = std::move(merged), .outsideChangeKeptAs = std::nullopt, .told = {}};
    }
    return KeepOutsideChange(occasion, KnownFile{current.bytes, check.length});
}

// Another Tarnwell (on another machine, through a share or a sync tool) or a
// text editor saved the catalogue since this window last read or wrote it:
// both sides' changes are kept, and the list shows them. Only a catalogue in
// Tarnwell's own form, with the same archive program, is merged; anything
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
    for (int slot = 0; slot < ZipEntryTable::SlotCount; ++slot) {
        const auto place = static_cast<std::size_t>(slot);
        catalogue_.ZipEntries[slot] = place < merged->size() ? (*merged)[place] : ZipEntry{};
    }
    // The table holds that version now: should this save fail, the next one
    // finds nothing new there.
    lastKnown_ = KnownFile{std::move(outsideBytes), length};
    tookInOutsideChange_ = true;
    return WriteZipLog(catalogue_);
}

std::optional<ZipLog::Replacement> ZipLog::KeepOutsideChange(Occasion occasion,
                                                             KnownFile outsideChange) {
    const Backup backup = KeepBackup(true);
    if (!backup.name) {
        const std::string reason = ZipLogMessages::OutsideChangeNotKept(backup.problem);
        if (occasion == Occasion::Close) {
            ReportUnsaved(occasion, reason);
        } else {
            unsavedChange_ = occasion == Occasion::Change || unsavedChange_;
            runtime_.ShowMessage(ZipLogMessages::SavedWithNextChange(reason));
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
    return Replacement{
        .text = std::nullopt, .outsideChangeKeptAs = backup.name, .told = backup.told};
}

std::optional<ZipLogStart> ZipLog::ReadStartOfFile() const {
    ZipLogStart start;
    if (files_.ReadFromStart(
            FileName, [&](std::string_view block) { return start.Take(block); }, nullptr)) {
        return std::nullopt;
    }
    return start;
}

std::unique_ptr<Catalogue> ZipLog::ReadOutsideVersion(std::string& bytes) const {
    const std::optional<ZipLogStart> start = ReadStartOfFile();
    std::unique_ptr<Catalogue> outside = start ? CatalogueIn(*start) : nullptr;
    if (outside) {
        bytes = start->Bytes();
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
    if (!outsideText || reading.entriesLeftOut || reading.unicodeMark ||
        !SameLines(start.Bytes(), *outsideText) || outside->ZipProgram != catalogue_.ZipProgram) {
        return nullptr;
    }
    return outside;
}

bool ZipLog::ReadAgainIfChangedOutside() {
    if (unsavedChange_ || leftAloneBecause_) {
        return false;
    }
    // A file gone meanwhile is written again by the next change.
    const FileCheck check = files_.Check(FileName);
    if (check.kind != FileCheck::Kind::File) {
        return false;
    }
    // Most often the file is as this window last saw it, which its bytes
    // tell before its entries are read out of them.
    const std::optional<ZipLogStart> start = ReadStartOfFile();
    if (!start || IsLastKnown(start->Bytes(), check.length)) {
        return false;
    }
    const std::unique_ptr<Catalogue> outside = CatalogueIn(*start);
    if (!outside) {
        return false;
    }
    catalogue_.ZipEntries = outside->ZipEntries;
    lastKnown_ = KnownFile{start->Bytes(), check.length};
    backupBeforeFirstSave_.reset(); // what it would have kept is gone from the file
    return true;
}

void ZipLog::Replace(Occasion occasion, const std::string& tableText,
                     const Replacement& replacement) {
    const std::optional<std::string>& keptAs = replacement.outsideChangeKeptAs;
    const std::string& text = replacement.text.value_or(tableText);
    std::string alsoTold =
        keptAs ? ZipLogMessages::OutsideChangeAlsoKept(*keptAs) + replacement.told : "";
    const InPlaceWrite written = IsWrittenInPlace()
                                     ? WriteInPlace(text, keptAs, alsoTold)
                                     : InPlaceWrite{files_.ReplaceWhole(FileName, text)};
    if (written.problem) {
        ReportUnsaved(occasion, *written.problem, alsoTold, written.partWritten);
        return;
    }
    linkedBackup_.reset(); // the name has a file of its own now
    RememberSaved(text);
    if (keptAs) {
        runtime_.ShowMessage(ZipLogMessages::OutsideChangeKeptAndReplaced(*keptAs) +
                             replacement.told);
    }
}

// A new file put in place of this one would part it from its other names
// (hard links), which would go on showing the old list, or take it from its
// owner and group: it is written over where it is instead. A backup of it
// that is the file itself under another name (made for this save, or for
// one that failed then, in this run or an earlier one) is no other name of
// the catalogue: counted, it would have the save write over that backup too.
bool ZipLog::IsWrittenInPlace() const {
    const FileCheck check = files_.Check(FileName);
    if (check.kind != FileCheck::Kind::File) {
        return false;
    }
    const FileTies ties = files_.TiesOf(FileName);
    if (!ties.ownerPassesToNewFile) {
        return true;
    }
    unsigned names = ties.names;
    const auto leaveOutIfTheFile = [&](const std::string& backup) {
        names -= names > 1 && files_.AreOneFile(FileName, backup) ? 1 : 0;
    };
    if (linkedBackup_) {
        leaveOutIfTheFile(*linkedBackup_);
    }
    const std::string holder = files_.ContentName(FileName);
    for (int number = 0; names > 1 && number <= LastBackupNumber; ++number) {
        const std::string backup = BackupOf(holder, number);
        if (files_.Check(backup).kind == FileCheck::Kind::Absent) {
            break;
        }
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
InPlaceWrite ZipLog::WriteInPlace(const std::string& text, const std::optional<std::string>& keptAs,
                                  std::string& alsoTold) {
    std::optional<std::string> copy = keptAs;
    std::string copyTold;
    if (!copy) {
        Backup kept = KeepBackup(false);
        if (!kept.name) {
            return {ZipLogMessages::NoCopyBeforeWritingOver(kept.problem), false};
        }
        copy = kept.name;
        copyTold = std::move(kept.told);
    }
    InPlaceWrite written = files_.RewriteInPlace(FileName, text, *copy);
    if (keptAs) {
        return written;
    }
    if (written.partWritten) {
        alsoTold += ZipLogMessages::EarlierContentKept(*copy) + copyTold;
    } else {
        files_.Remove(*copy);
    }
    return written;
}

void ZipLog::RememberSaved(const std::string& text) {
    lastKnown_ = KnownFile{text, text.size()};
    unsavedChange_ = false;
}

bool ZipLog::IsLastKnown(const std::string& start, std::uintmax_t length) const {
    return lastKnown_ && lastKnown_->length == length &&
           start.compare(0, lastKnown_->start.size(), lastKnown_->start) == 0;
}

// A backup is made beside the file that holds the content, so that it is
// as private as that file's own folder keeps it. When every numbered name is
// taken (by another user, perhaps), a name of its own that no one can
// foretell keeps it all the same, and the user is told.
ZipLog::Backup ZipLog::KeepBackup(bool replacedNext) {
    const std::string holder = files_.ContentName(FileName);
    // The file itself as the backup only when a new file takes its place:
    // one written over would change the backup with it.
    replacedNext = replacedNext && !IsWrittenInPlace();
    for (int number = 0; number <= LastBackupNumber; ++number) {
        const std::string name = BackupOf(holder, number);
        if (files_.Check(name).kind != FileCheck::Kind::Absent) {
            continue;
        }
        if (std::optional<Backup> kept = KeepBackupAs(name, replacedNext, {})) {
            return *std::move(kept);
        }
    }
    const std::string lastName = BackupOf(holder, LastBackupNumber);
    // Names of their own are never taken this many times in a row.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (std::optional<Backup> kept =
                KeepBackupAs(SpareBackupOf(holder), replacedNext,
                             ZipLogMessages::BackupSeriesFull(BackupOf(holder, 0), lastName))) {
            return *std::move(kept);
        }
    }
    return {std::nullopt, ZipLogMessages::EveryBackupNameTaken(lastName), {}};
}

// The backup under this name, its failure, or nothing when the name was
// taken meanwhile.
std::optional<ZipLog::Backup> ZipLog::KeepBackupAs(const std::string& name, bool replacedNext,
                                                   std::string told) {
    const NewFile written = replacedNext ? files_.KeepBeforeReplacing(FileName, name)
                                         : files_.CopyToNewFile(FileName, name);
    switch (written.outcome) {
    case NewFile::Outcome::Written:
        if (replacedNext) {
            linkedBackup_ = name;
        }
        return Backup{name, {}, std::move(told)};
    case NewFile::Outcome::Failed:
        return Backup{std::nullopt, written.problem, {}};
    case NewFile::Outcome::NameTaken:
        break;
    }
    return std::nullopt;
}

// A file made writable since (chmod u+w, attrib -r) is saved from now on,
// and kept first if the start-up rewrite would have kept it.
void ZipLog::LookAgainWhetherReadOnly() {
    const FileCheck check = files_.Check(FileName);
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

std::optional<std::string> ZipLog::WhyNotSaved() const {
    if (leftAloneBecause_) {
        return leftAloneBecause_;
    }
    if (readOnly_) {
        return ZipLogMessages::ReadOnlyReason();
    }
    return std::nullopt;
}

// What the list shows and the file lacks is never lost without a word: each
// change says it is not saved, and Close asks.
void ZipLog::ReportNotSaved(Occasion occasion, const std::string& whyNotSaved) {
    switch (occasion) {
    case Occasion::StartUp: // told as the file was read
        return;
    case Occasion::Change:
        unsavedChange_ = true;
        runtime_.ShowMessage(ZipLogMessages::ChangeNotSaved(whyNotSaved));
        return;
    case Occasion::Close:
        closeQuestion_ = ZipLogMessages::ChangeNotSavedAtClose(whyNotSaved);
        return;
    }
}

void ZipLog::LeaveFileAlone(std::string whyNotSaved) {
    leftAloneBecause_ = std::move(whyNotSaved);
}

void ZipLog::ReportUnsaved(Occasion occasion, const std::string& reason,
                           const std::string& alsoTold, bool partWritten) {
    using ZipLogMessages::FileLeft;
    const auto left = [&] {
        if (partWritten) {
            return FileLeft::PartWritten;
        }
        return files_.Check(FileName).kind != FileCheck::Kind::Absent ? FileLeft::AsItWas
                                                                      : FileLeft::Absent;
    };
    switch (occasion) {
    case Occasion::StartUp:
        runtime_.ShowMessage(ZipLogMessages::NotRewrittenAtStart(reason, alsoTold, left()));
        return;
    case Occasion::Change:
        unsavedChange_ = true;
        runtime_.ShowMessage(ZipLogMessages::NotSaved(reason, alsoTold, left()));
        return;
    case Occasion::Close:
        closeQuestion_ = ZipLogMessages::NotSavedAtClose(reason, alsoTold, left());
        return;
    }
}
