#pragma once

#include "catalogue/catalogue.h"

#include <optional>
#include <string>

class DesktopRuntime;
class FileSystem;

// "ziplog.ini" in the current directory: read once at start, rewritten
// whole after every change. A file that could not be read, or not kept
// safe, is left alone for the rest of the run rather than overwritten; one
// that another program changed meanwhile is kept as a backup first.
class ZipLog {
public:
    static constexpr const char* FileName = "ziplog.ini";

    ZipLog(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime);
    ZipLog(const ZipLog&) = delete;
    ZipLog& operator=(const ZipLog&) = delete;

    // Reads the zip log into the catalogue, whose slots must all be free.
    // True when the file had content, so the start-up refresh should rewrite
    // it; an empty file is deleted.
    bool LoadZipLog();

    // Rewrites the zip log from the catalogue. A failure is told to the user
    // and leaves the file as it was; the next save tries again.
    void SaveZipLog();

    // The backups, in the order they are used: "ziplog.ini.bak", then
    // "ziplog.ini.1.bak", "ziplog.ini.2.bak"...
    static std::string BackupName(int number);

private:
    struct Backup {
        std::optional<std::string> name; // the file the bytes are kept in
        std::string problem;             // why there is none
    };
    // Keeps the bytes under the first backup name that nothing has yet.
    Backup KeepBackup(const std::string& bytes);
    void LeaveFileAlone(std::string whyNotSaved);
    // At start-up the save only rewrites what was read: the user changed
    // nothing, so the file simply keeps its content.
    void ReportUnsaved(bool atStartUp, const std::string& reason, const std::string& alsoTold = "");

    Catalogue& catalogue_;
    FileSystem& files_;
    DesktopRuntime& runtime_;
    std::optional<std::string> leftAloneBecause_;
    bool startUpRefreshNext_ = false; // the next save rewrites the file just read
    // What the file held when it was last read or written; none while there
    // was no file. Anything else found there was written by someone else.
    std::optional<std::string> lastKnown_;
};
