#pragma once

#include <string>
#include <utility>
#include <vector>

// Names and paths in slot order.
using Entries = std::vector<std::pair<std::string, std::string>>;

// The zip log that holds these entries, written the way the program writes it.
inline std::string ZipLogText(const std::string& program, const Entries& entries) {
    std::string text = program + "\r\n";
    for (const auto& [name, path] : entries) {
        text += name + "\r\n" + path + "\r\n";
    }
    return text;
}
