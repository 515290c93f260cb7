#pragma once

#include "platform/desktop_runtime.h"

#include <filesystem>
#include <ostream>
#include <string>

// A line 1 written for a test, in which "$" stands for a folder of the
// test's own; the line with the folder put in.
inline std::string InFolder(std::string line, const std::filesystem::path& folder) {
    if (const std::size_t at = line.find('$'); at != std::string::npos) {
        line.replace(at, 1, folder.string());
    }
    return line;
}

// A line 1 whose program does not start, and what the desktop says of it.
struct ReasonCase {
    std::string name;
    std::string line;              // "$" stands for the folder of the test
    ProgramStart::Outcome outcome; // NotFound when nothing has that name
    std::string reason;
};

inline void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}
