#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

// A save writes a temporary file first, named after the file it is for with
// this ending: ".tarnwell-save-MACHINE-PID-RANDOM". The machine and the
// process tell whose save made it, so that what a killed save left behind
// can be found and removed, by the machine it ran on alone (a folder may be
// shared by several); the random part keeps anyone from taking the names
// before a save needs them. It is unlike any name a person gives a file.

inline constexpr std::string_view TemporaryMark = ".tarnwell-save-";

// The machine's name as a part of a file name: letters, digits and dashes
// kept, anything else an underscore, short enough for any file system.
inline std::string MachinePart(std::string_view hostName) {
    constexpr std::size_t Longest = 63;
    std::string part;
    for (const char c : hostName.substr(0, std::min(hostName.size(), Longest))) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        part += kept ? c : '_';
    }
    return part.empty() ? "_" : part;
}

// Sixteen hexadecimal digits that no one can foretell.
inline constexpr std::size_t RandomPartLength = 16;
inline std::string RandomPart() {
    std::random_device random;
    std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    std::string part(RandomPartLength, '0');
    for (char& digit : part) {
        digit = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    return part;
}

inline bool IsRandomPart(std::string_view text) {
    return text.size() == RandomPartLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A write over a file where it is gives the copy it keeps of the file a
// second name with this ending instead, for as long as the write lasts:
// ".COPY.tarnwell-unfinished-MACHINE-PID-RANDOM". Found once its process has
// ended, it tells that the write never finished and which copy holds the
// file as it was. No backup and no temporary file has such a name.
inline constexpr std::string_view UnfinishedWriteMark = ".tarnwell-unfinished-";

inline std::string TemporaryEnding(std::string_view machine, unsigned long process,
                                   std::string_view mark = TemporaryMark) {
    return std::string(mark) + std::string(machine) + "-" + std::to_string(process) + "-" +
           RandomPart();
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

// The name without its temporary ending, and the machine and the process
// that made it.
struct TemporaryName {
    std::string_view madeFor;
    std::string_view machine;
    unsigned long process = 0;
};

inline std::optional<TemporaryName>
ParseTemporaryName(std::string_view name, std::string_view markOfName = TemporaryMark) {
    const std::size_t mark = name.rfind(markOfName);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view ending = name.substr(mark + markOfName.size());
    const std::size_t beforeRandom = ending.rfind('-');
    if (beforeRandom == std::string_view::npos || !IsRandomPart(ending.substr(beforeRandom + 1))) {
        return std::nullopt;
    }
    ending = ending.substr(0, beforeRandom);
    const std::size_t beforeProcess = ending.rfind('-');
    if (beforeProcess == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view machine = ending.substr(0, beforeProcess);
    const std::optional<unsigned long> process = WrittenNumber(ending.substr(beforeProcess + 1));
    if (!process || *process == 0 || machine.empty() || MachinePart(machine) != machine) {
        return std::nullopt;
    }
    return TemporaryName{name.substr(0, mark), machine, *process};
}
