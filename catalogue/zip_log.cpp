#include "catalogue/zip_log.h"

#include "catalogue/zip_log_format.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

#include <utility>

namespace {

constexpr int LastBackupNumber = 9999;

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

} // namespace

ZipLog::ZipLog(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime)
    : catalogue_(catalogue), files_(files), runtime_(runtime) {}

std::string ZipLog::BackupName(int number) {
    // Appended piece by piece: GCC 12 warns, wrongly, that a chain of + on a
    // conditional piece may copy overlapping memory (-Wrestrict at -O3).
    std::string name = FileName;
    if (number != 0) {
        name += '.';
        name += std::to_string(number);
    }
    name += ".bak";
    return name;
}

bool ZipLog::LoadZipLog() {
    catalogue_.ZipProgram = Catalogue::DefaultZipProgram;
    files_.RemoveDebris(FileName);
    const FileCheck check = files_.Check(FileName);
    if (check.kind == FileCheck::Kind::Absent) {
        return false;
    }
    FileContent content;
    if (check.kind == FileCheck::Kind::File) {
        if (check.length == 0) {
            files_.Remove(FileName);
            return false;
        }
        content = files_.ReadWhole(FileName);
    } else {
        content.problem = check.problem;
    }
    if (!content.read) {
        runtime_.ShowMessage(Quoted(FileName) + " could not be read (" + content.problem +
                             ").\nTarnwell starts with an empty list and leaves that file as "
                             "it is: changes made now cannot be saved.");
        LeaveFileAlone(Quoted(FileName) + " could not be read when Tarnwell started");
        return false;
    }
    lastKnown_ = content.bytes;

    const std::size_t leftOut = ReadZipLog(content.bytes, catalogue_);
    if (leftOut > 0) {
        std::string notice =
            Quoted(FileName) + " holds " + std::to_string(ZipEntryTable::Capacity + leftOut) +
            " entries, but Tarnwell keeps at most " + std::to_string(ZipEntryTable::Capacity) +
            ": the last " + std::to_string(leftOut) + " are left out.\n";
        const Backup backup = KeepBackup(content.bytes);
        if (!backup.name) {
            notice += "A copy could not be kept as a backup (" + backup.problem + "), so " +
                      Quoted(FileName) + " is left as it is and changes made now cannot be saved.";
            LeaveFileAlone("no copy of the entries left out could be kept");
        } else {
            notice += "The file as it was is kept as " + Quoted(*backup.name) + ".";
        }
        runtime_.ShowMessage(notice);
    }
    startUpRefreshNext_ = true;
    return true;
}

void ZipLog::SaveZipLog() {
    const bool atStartUp = std::exchange(startUpRefreshNext_, false);
    if (leftAloneBecause_) {
        if (!atStartUp) { // at start-up the reason was told as the file was read
            runtime_.ShowMessage("This change cannot be saved: " + *leftAloneBecause_ + ", so " +
                                 Quoted(FileName) + " is left as it is.");
        }
        return;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue_);
    if (!text) {
        ReportUnsaved(atStartUp, "a name or path holds a line break");
        return;
    }

    // Whatever another program or a text editor wrote since is kept before
    // the file is replaced.
    std::optional<std::string> keptAs;
    if (files_.Check(FileName).kind == FileCheck::Kind::File) {
        const FileContent current = files_.ReadWhole(FileName);
        if (!current.read) {
            ReportUnsaved(atStartUp,
                          "it could not be read to see whether it was changed: " + current.problem);
            return;
        }
        if (current.bytes != lastKnown_ && current.bytes != *text && !current.bytes.empty()) {
            const Backup backup = KeepBackup(current.bytes);
            if (!backup.name) {
                runtime_.ShowMessage(
                    Quoted(FileName) + " was changed outside Tarnwell, and that version could " +
                    "not be kept as a backup (" + backup.problem + "), so the file is left as " +
                    "it is.\nThe list shows the change; the next change tries to save again.");
                return;
            }
            lastKnown_ = current.bytes; // safe in the backup: replacing it loses nothing
            keptAs = backup.name;
        }
    }
    const std::string keptNotice =
        keptAs ? Quoted(FileName) + " was changed outside Tarnwell. That version is kept as " +
                     Quoted(*keptAs)
               : "";
    if (const std::optional<std::string> failure = files_.ReplaceWhole(FileName, *text)) {
        ReportUnsaved(atStartUp, *failure, keptNotice.empty() ? "" : "\n" + keptNotice + ".");
        return;
    }
    lastKnown_ = *text;
    if (keptAs) {
        runtime_.ShowMessage(keptNotice + ", and the file now holds the list as shown.");
    }
}

ZipLog::Backup ZipLog::KeepBackup(const std::string& bytes) {
    for (int number = 0; number <= LastBackupNumber; ++number) {
        const std::string name = BackupName(number);
        if (files_.Check(name).kind != FileCheck::Kind::Absent) {
            continue;
        }
        const NewFile written = files_.WriteNewFile(name, bytes, FileName);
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

void ZipLog::ReportUnsaved(bool atStartUp, const std::string& reason, const std::string& alsoTold) {
    if (atStartUp) {
        runtime_.ShowMessage(Quoted(FileName) + " could not be rewritten at start (" + reason +
                             ").\nThe file keeps its content; the next change tries to save "
                             "again." +
                             alsoTold);
        return;
    }
    runtime_.ShowMessage(Quoted(FileName) + " could not be saved (" + reason +
                         ").\nThe list shows the change; the file keeps its earlier content." +
                         alsoTold);
}
