#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// A save writes a temporary file first, named after the file it is for with
// this ending: ".tarnwell-save-PID-COUNT". The name tells which process made
// it, so that what a killed save left behind can be found and removed, and
// it is unlike any name a person gives a file.

inline constexpr std::string_view TemporaryMark = ".tarnwell-save-";

inline std::string TemporaryEnding(unsigned long process, unsigned count) {
    return std::string(TemporaryMark) + std::to_string(process) + "-" + std::to_string(count);
}

// The name of a backup of a file: "NAME.bak", then "NAME.1.bak", "NAME.2.bak"...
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

// A number written as std::to_string writes it: digits only, no leading zero.
inline std::optional<unsigned long> WrittenNumber(std::string_view text) {
    unsigned long number = 0;
    const char* const end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, number);
    if (parsed.ec != std::errc() || parsed.ptr != end || std::to_string(number) != text) {
        return std::nullopt;
    }
    return number;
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
    return number && *number > 0;
}

// The name without its temporary ending, and the process that made it.
struct TemporaryName {
    std::string_view madeFor;
    unsigned long process = 0;
};

inline std::optional<TemporaryName> ParseTemporaryName(std::string_view name) {
    const std::size_t mark = name.rfind(TemporaryMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view numbers = name.substr(mark + TemporaryMark.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<unsigned long> process = WrittenNumber(numbers.substr(0, dash));
    if (!process || *process == 0 || !WrittenNumber(numbers.substr(dash + 1))) {
        return std::nullopt;
    }
    return TemporaryName{name.substr(0, mark), *process};
}
