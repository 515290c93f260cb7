#pragma once

#include "catalogue/catalogue.h"

#include <optional>
#include <string>

class DesktopRuntime;
class FileSystem;

// "ziplog.ini" in the current directory: read once at start, rewritten
// whole after every change. A file that could not be read, or not kept
// safe, is left alone for the rest of the run rather than overwritten.
class ZipLog {
public:
    static constexpr const char* FileName = "ziplog.ini";
    static constexpr const char* BackupName = "ziplog.ini.bak";

    ZipLog(FileSystem& files, DesktopRuntime& runtime);

    // Reads the zip log into a catalogue whose slots are all free. True when
    // the file had content, so the start-up refresh should rewrite it; an
    // empty file is deleted.
    bool LoadZipLog(Catalogue& catalogue);

    // Rewrites the zip log from the catalogue. A failure is told to the user
    // and leaves the file as it was; the next save tries again.
    void SaveZipLog(const Catalogue& catalogue);

private:
    void LeaveFileAlone(std::string whyNotSaved, bool startUpRefreshFollows);
    void ReportUnsaved(const std::string& reason);

    FileSystem& files_;
    DesktopRuntime& runtime_;
    std::optional<std::string> leftAloneBecause_;
    bool quietAtStartUpRefresh_ = false; // the reason was told at load already
};
