#pragma once

#include "catalogue/zip_log_outcome.h"

#include <functional>
#include <optional>
#include <string>

class FileSystem;
struct FileCheck;
struct NewFile;

// The catalogue's backups: "ziplog.ini.bak", then "ziplog.ini.1.bak",
// "ziplog.ini.2.bak"... each under the first name that nothing has yet
// (named after a link's target, beside it), and a backup never replaces
// anything. Knows which of the file's other names are backups, so that
// only a file with other names of its own is written over where it is.
class BackupSeries {
public:
    explicit BackupSeries(FileSystem& files);

    // Makes a backup under a name through keep, in the series.
    using KeepAs = std::function<NewFile(const std::string& name)>;
    Backup Keep(const KeepAs& keep);

    // Keeps the file as it stands. A backup of a file that a new file
    // replaces next needs no copy: the file itself takes the backup's name.
    // One written over where it is would change the backup with it.
    Backup KeepFile(bool replacedNext);

    // check: of the catalogue, just taken.
    bool IsWrittenInPlace(const FileCheck& check) const;

    // A save gave the catalogue's name a new file: the last backup kept as
    // the file itself is no longer one of its names.
    void FileReplaced();

private:
    std::optional<Backup> KeepUnder(const std::string& name, const KeepAs& keep);

    FileSystem& files_;
    // The last backup kept as the file itself under a second name, until a
    // save gives the catalogue's name a new file.
    std::optional<std::string> linkedBackup_;
};
