#pragma once

#include "platform/temporary_names.h"

#include <optional>
#include <string>
#include <string_view>

// The names a catalogue's backups take: "NAME.bak", then "NAME.1.bak",
// "NAME.2.bak"... and "NAME.RANDOM.bak" once every numbered one is taken.
// The file systems know them too, so that what a save writes is never taken
// for a leftover.

// The numbered backup: 0 is "NAME.bak".
inline std::string BackupOf(const std::string& name, int number) {
    // Appended piece by piece: GCC 12 warns, wrongly, that a chain of + on a
    // conditional piece may copy overlapping memory (-Wrestrict at -O3).
    std::string backup = name;
    if (number != 0) {
        backup += '.';
        backup += std::to_string(number);
    }
    backup += ".bak";
    return backup;
}

// A backup's name when every numbered one is taken: "NAME.RANDOM.bak".
inline std::string SpareBackupOf(const std::string& name) {
    return name + "." + RandomPart() + ".bak";
}

// Whether a save of the named file writes a file of this name: the file
// itself or one of its backups.
inline bool IsWrittenBySaveOf(std::string_view candidate, std::string_view name) {
    if (candidate.substr(0, name.size()) != name) {
        return false;
    }
    std::string_view rest = candidate.substr(name.size());
    constexpr std::string_view Backup = ".bak";
    if (rest.empty() || rest == Backup) {
        return true;
    }
    if (rest.size() <= Backup.size() || rest.front() != '.' ||
        rest.substr(rest.size() - Backup.size()) != Backup) {
        return false;
    }
    rest = rest.substr(1, rest.size() - 1 - Backup.size());
    const std::optional<unsigned long> number = WrittenNumber(rest);
    return (number && *number > 0) || IsRandomPart(rest);
}
