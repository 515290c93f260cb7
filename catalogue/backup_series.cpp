#include "catalogue/backup_series.h"

#include "catalogue/backup_names.h"
#include "catalogue/catalogue.h"
#include "platform/file_system.h"

namespace {

constexpr int LastBackupNumber = 9999;
// Backups the user deleted in a row, past which no later one is looked for:
// a catalogue that has other names would otherwise look at all 10,000 names
// before every save.
constexpr int LongestGapInBackups = 32;

} // namespace

BackupSeries::BackupSeries(FileSystem& files) : files_(files) {}

void BackupSeries::FileReplaced() {
    linkedBackup_.reset();
}

// IsWrittenInPlace: whether the save writes over the catalogue where it is
// (RewriteInPlace) rather than putting a new file in its place, which would
// part it from its other names (hard links, which would go on showing the
// old list) or take it from its owner and group. A backup that is the file
// itself under another name (made for this save, or for one that failed,
// in this run or an earlier one) does not count as another name: counted,
// it would have the save write over that backup too.
bool BackupSeries::IsWrittenInPlace(const FileCheck& check) const {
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

// A backup is made beside the file that holds the content, so that it is
// as private as that file's own folder keeps it. When every numbered name is
// taken (by another user, perhaps), a name of its own that no one can
// foretell keeps it all the same, and the user is told.
Backup BackupSeries::KeepFile(bool replacedNext) {
    Backup kept = Keep([&](const std::string& name) {
        return replacedNext ? files_.KeepBeforeReplacing(Catalogue::FileName, name)
                            : files_.CopyToNewFile(Catalogue::FileName, name);
    });
    if (kept.name && replacedNext) {
        linkedBackup_ = kept.name;
    }
    return kept;
}

Backup BackupSeries::Keep(const KeepAs& keep) {
    const std::string holder = files_.ContentName(Catalogue::FileName);
    for (int number = 0; number <= LastBackupNumber; ++number) {
        const std::string name = BackupOf(holder, number);
        if (files_.Check(name).kind != FileCheck::Kind::Absent) {
            continue;
        }
        if (std::optional<Backup> kept = KeepUnder(name, keep)) {
            return *std::move(kept);
        }
    }
    Backup seriesTaken;
    seriesTaken.seriesFirst = BackupOf(holder, 0);
    seriesTaken.seriesLast = BackupOf(holder, LastBackupNumber);
    // Names of their own are never taken this many times in a row.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (std::optional<Backup> kept = KeepUnder(SpareBackupOf(holder), keep)) {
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
std::optional<Backup> BackupSeries::KeepUnder(const std::string& name, const KeepAs& keep) {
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
