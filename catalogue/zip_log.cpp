#include "catalogue/zip_log.h"

#include "catalogue/zip_log_format.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

#include <utility>

namespace {

std::string Quoted(const char* name) {
    return std::string("\"") + name + "\"";
}

} // namespace

ZipLog::ZipLog(FileSystem& files, DesktopRuntime& runtime) : files_(files), runtime_(runtime) {}

bool ZipLog::LoadZipLog(Catalogue& catalogue) {
    catalogue.ZipProgram = Catalogue::DefaultZipProgram;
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
        LeaveFileAlone(Quoted(FileName) + " could not be read when Tarnwell started", false);
        return false;
    }

    const std::size_t leftOut = ReadZipLog(content.bytes, catalogue);
    if (leftOut > 0) {
        std::string notice =
            Quoted(FileName) + " holds " + std::to_string(ZipEntryTable::Capacity + leftOut) +
            " entries, but Tarnwell keeps at most " + std::to_string(ZipEntryTable::Capacity) +
            ": the last " + std::to_string(leftOut) + " are left out.\n";
        const std::optional<std::string> backupFailure =
            files_.ReplaceWhole(BackupName, content.bytes);
        if (backupFailure) {
            notice += "A copy could not be kept as " + Quoted(BackupName) + " (" + *backupFailure +
                      "), so " + Quoted(FileName) +
                      " is left as it is and changes made now cannot be saved.";
            LeaveFileAlone("no copy of the entries left out could be kept", true);
        } else {
            notice += "The file as it was is kept as " + Quoted(BackupName) + ".";
        }
        runtime_.ShowMessage(notice);
    }
    return true;
}

void ZipLog::SaveZipLog(const Catalogue& catalogue) {
    if (leftAloneBecause_) {
        if (!std::exchange(quietAtStartUpRefresh_, false)) {
            runtime_.ShowMessage("This change cannot be saved: " + *leftAloneBecause_ + ", so " +
                                 Quoted(FileName) + " is left as it is.");
        }
        return;
    }
    const std::optional<std::string> text = WriteZipLog(catalogue);
    if (!text) {
        ReportUnsaved("a name or path holds a line break");
        return;
    }
    if (const std::optional<std::string> failure = files_.ReplaceWhole(FileName, *text)) {
        ReportUnsaved(*failure);
    }
}

void ZipLog::LeaveFileAlone(std::string whyNotSaved, bool startUpRefreshFollows) {
    leftAloneBecause_ = std::move(whyNotSaved);
    quietAtStartUpRefresh_ = startUpRefreshFollows;
}

void ZipLog::ReportUnsaved(const std::string& reason) {
    runtime_.ShowMessage(Quoted(FileName) + " could not be saved (" + reason +
                         ").\nThe list shows the change; the file keeps its earlier content.");
}
