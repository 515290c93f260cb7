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

// A text as Notepad saves it as "Unicode": UTF-16 after its mark.
inline std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The catalogue as a hand edit leaves it with a blank line after line 1,
// which moves every later line: not in Tarnwell's own form, so a window
// never takes it in or merges it, but keeps it as a backup before its next
// save.
inline std::string HandEdited(std::string log) {
    return log.insert(log.find("\r\n") + 2, "\r\n");
}

// As many entries as asked: "name0" at "path0", "name1" at "path1"...
inline Entries Numbered(int count) {
    Entries entries;
    for (int entry = 0; entry < count; ++entry) {
        entries.emplace_back("name" + std::to_string(entry), "path" + std::to_string(entry));
    }
    return entries;
}
