#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// A save writes a temporary file first, named after the file it is for with
// this ending: ".new-PID-COUNT". The name tells which process made it, so
// that what a killed save left behind can be found and removed.

inline std::string TemporaryEnding(unsigned long process, unsigned count) {
    return ".new-" + std::to_string(process) + "-" + std::to_string(count);
}

// The name without its temporary ending, and the process that made it.
struct TemporaryName {
    std::string_view madeFor;
    unsigned long process = 0;
};

inline std::optional<TemporaryName> ParseTemporaryName(std::string_view name) {
    constexpr std::string_view Mark = ".new-";
    const std::size_t mark = name.rfind(Mark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const char* const end = name.data() + name.size();
    TemporaryName parsed{name.substr(0, mark), 0};
    unsigned count = 0;
    const auto process = std::from_chars(name.data() + mark + Mark.size(), end, parsed.process);
    if (process.ec != std::errc() || process.ptr == end || *process.ptr != '-' ||
        parsed.process == 0) {
        return std::nullopt;
    }
    const auto counted = std::from_chars(process.ptr + 1, end, count);
    if (counted.ec != std::errc() || counted.ptr != end) {
        return std::nullopt;
    }
    return parsed;
}
