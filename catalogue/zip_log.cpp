#include "catalogue/zip_log.h"

#include "catalogue/zip_log_format.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"
#include "platform/temporary_names.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int LastBackupNumber = 9999;

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// What the start-up read met that the rewrite changes, in plain words.
std::string Findings(const ZipLogReading& reading) {
    std::vector<std::string> found;
    if (reading.unicodeMark) {
        found.push_back("it is saved as Unicode (UTF-16), which Tarnwell reads as plain text, "
                        "so its names may show garbled");
    }
    if (reading.entriesLeftOut) {
        found.push_back("it holds more than " + std::to_string(ZipEntryTable::Capacity) +
                        " entries, and Tarnwell keeps only the first " +
                        std::to_string(ZipEntryTable::Capacity));
    }
    if (reading.programMissing) {
        found.push_back("its first line, the archive program, is empty, so the default is used");
    }
    if (reading.emptyNames > 0) {
        found.push_back(std::to_string(reading.emptyNames) +
                        (reading.emptyNames == 1 ? " entry has" : " entries have") +
                        " an empty name line (a blank line, perhaps), and an entry without a "
                        "name is not shown");
    }
    if (reading.lastPathMissing) {
        found.push_back("its last name has no path line after it");
    }
    if (found.empty()) {
        found.push_back("some of its lines are not as Tarnwell writes them");
    }
    std::string text;
    for (const std::string& finding : found) {
        text += (text.empty() ? "" : "; ") + finding;
    }
    return text;
}

} // namespace

ZipLog::ZipLog(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime)
    : catalogue_(catalogue), files_(files), runtime_(runtime) {}

std::string ZipLog::BackupName(int number) {
    return BackupOf(FileName, number);
}

bool ZipLog::LoadZipLog() {
    catalogue_.ZipProgram = Catalogue::DefaultZipProgram;
    files_.RemoveDebris(FileName);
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
    const std::optional<std::string> problem =
        check.kind == FileCheck::Kind::File
            ? files_.ReadFromStart(FileName,
                                   [&](std::string_view block) { return start.Take(block); })
            : check.problem;
    if (problem) {
        runtime_.ShowMessage(Quoted(FileName) + " could not be read (" + *problem +
                             ").\nTarnwell starts with an empty list and leaves that file as "
                             "it is: changes made now cannot be saved.");
        LeaveFileAlone(Quoted(FileName) + " could not be read when Tarnwell started");
        return false;
    }
    if (start.HasOverlongLine()) {
        runtime_.ShowMessage(Quoted(FileName) + " has a line of more than " +
                             std::to_string(LongestValue / 1024) +
                             " KiB, longer than any name or path, so it is not read as a "
                             "catalogue.\nTarnwell starts with an empty list and leaves that "
                             "file as it is: changes made now cannot be saved.");
        LeaveFileAlone(Quoted(FileName) + " is not a catalogue Tarnwell can read");
        return false;
    }
    lastKnown_ = KnownFile{start.Bytes(), check.length};
    startUpRefreshNext_ = true;

    const ZipLogReading reading = ReadZipLog(start.Bytes(), catalogue_);
    if (!check.writable) {
        runtime_.ShowMessage(Quoted(FileName) +
                             " is read-only, so Tarnwell leaves it as it is: changes made now "
                             "cannot be saved.");
        LeaveFileAlone(Quoted(FileName) + " is read-only");
        return true;
    }
    // UTF-16 breaks its lines in two bytes, of which the rewrite keeps one
    // as a line of its own: the lines survive, but not the text.
    const std::optional<std::string> rewrite = WriteZipLog(catalogue_);
    if (!rewrite || reading.unicodeMark ||
        (*rewrite != start.Bytes() && !SameLines(start.Bytes(), *rewrite))) {
        KeepBeforeRewrite(reading);
    }
    return true;
}

void ZipLog::KeepBeforeRewrite(const ZipLogReading& reading) {
    std::string notice =
        Quoted(FileName) + " is not as Tarnwell writes it: " + Findings(reading) + ".\n";
    const Backup backup = KeepBackup();
    if (!backup.name) {
        notice += "A copy could not be kept as a backup (" + backup.problem + "), so " +
                  Quoted(FileName) + " is left as it is and changes made now cannot be saved.";
        LeaveFileAlone("no copy of " + Quoted(FileName) + " as it was could be kept");
    } else {
        notice += "The list shows the entries as read, and the file as it was is kept as " +
                  Quoted(*backup.name) + ".";
    }
    runtime_.ShowMessage(notice);
}

void ZipLog::SaveZipLog() {
    Save(std::exchange(startUpRefreshNext_, false) ? Occasion::StartUp : Occasion::Change);
}

bool ZipLog::MayEndProgram() {
    if (!unsavedChange_ || leftAloneBecause_) {
        return true;
    }
    Save(Occasion::Close);
    return !unsavedChange_ ||
           runtime_.AskYesOrNo(closeQuestion_ + "\nClose Tarnwell anyway, and lose that change?");
}

void ZipLog::Save(Occasion occasion) {
    if (leftAloneBecause_) {
        if (occasion == Occasion::Change) { // at start-up the reason was told as the file was read
            runtime_.ShowMessage("This change cannot be saved: " + *leftAloneBecause_ + ", so " +
                                 Quoted(FileName) + " is left as it is.");
        }
        return;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        ReportUnsaved(occasion, "a name or path holds a line break or is too long");
        return;
    }

    // Whatever another program or a text editor wrote since is kept before
    // the file is replaced. Only as much is read as tells it apart from the
    // text to write and from what was last known.
    std::optional<std::string> keptAs;
    const FileCheck check = files_.Check(FileName);
    if (check.kind == FileCheck::Kind::File) {
        const std::size_t limit = std::max(lastKnown_ ? lastKnown_->start.size() : 0, text->size());
        const FileContent current = files_.ReadUpTo(FileName, limit);
        if (!current.read) {
            ReportUnsaved(occasion,
                          "it could not be read to see whether it was changed: " + current.problem);
            return;
        }
        if (current.bytes == *text) { // a file merely being read is never replaced
            lastKnown_ = KnownFile{*text, text->size()};
            unsavedChange_ = false;
            return;
        }
        if (!IsLastKnown(current.bytes, check.length) && !current.bytes.empty()) {
            const Backup backup = KeepBackup();
            if (!backup.name) {
                const std::string reason = Quoted(FileName) + " was changed outside Tarnwell, " +
                                           "and that version could not be kept as a backup (" +
                                           backup.problem + "), so the file is left as it is";
                if (occasion == Occasion::Close) {
                    ReportUnsaved(occasion, reason);
                } else {
                    unsavedChange_ = occasion == Occasion::Change || unsavedChange_;
                    runtime_.ShowMessage(reason +
                                         ".\nThe list shows the change; the next change tries "
                                         "to save again.");
                }
                return;
            }
            // Safe in the backup: replacing it loses nothing.
            lastKnown_ = KnownFile{current.bytes, check.length};
            keptAs = backup.name;
        }
    }
    const std::string keptNotice =
        keptAs ? Quoted(FileName) + " was changed outside Tarnwell. That version is kept as " +
                     Quoted(*keptAs)
               : "";
    if (const std::optional<std::string> failure = files_.ReplaceWhole(FileName, *text)) {
        ReportUnsaved(occasion, *failure, keptNotice.empty() ? "" : "\n" + keptNotice + ".");
        return;
    }
    lastKnown_ = KnownFile{*text, text->size()};
    unsavedChange_ = false;
    if (keptAs) {
        runtime_.ShowMessage(keptNotice + ", and the file now holds the list as shown.");
    }
}

bool ZipLog::IsLastKnown(const std::string& start, std::uintmax_t length) const {
    return lastKnown_ && lastKnown_->length == length &&
           start.compare(0, lastKnown_->start.size(), lastKnown_->start) == 0;
}

ZipLog::Backup ZipLog::KeepBackup() {
    for (int number = 0; number <= LastBackupNumber; ++number) {
        const std::string name = BackupName(number);
        if (files_.Check(name).kind != FileCheck::Kind::Absent) {
            continue;
        }
        const NewFile written = files_.CopyToNewFile(FileName, name);
        if (written.outcome == NewFile::Outcome::Written) {
            return {name, {}};
        }
        if (written.outcome == NewFile::Outcome::Failed) {
            return {std::nullopt, written.problem};
        }
    }
    return {std::nullopt, "every name up to " + Quoted(BackupName(LastBackupNumber)) + " is taken"};
}

void ZipLog::LeaveFileAlone(std::string whyNotSaved) {
    leftAloneBecause_ = std::move(whyNotSaved);
}

void ZipLog::ReportUnsaved(Occasion occasion, const std::string& reason,
                           const std::string& alsoTold) {
    switch (occasion) {
    case Occasion::StartUp:
        runtime_.ShowMessage(Quoted(FileName) + " could not be rewritten at start (" + reason +
                             ").\nThe file keeps its content; the next change tries to save "
                             "again." +
                             alsoTold);
        return;
    case Occasion::Change:
        unsavedChange_ = true;
        runtime_.ShowMessage(Quoted(FileName) + " could not be saved (" + reason +
                             ").\nThe list shows the change; the file keeps its earlier content." +
                             alsoTold);
        return;
    case Occasion::Close:
        closeQuestion_ = Quoted(FileName) + " could not be saved (" + reason +
                         "), so the list shows a change that the file does not hold." + alsoTold;
        return;
    }
}
