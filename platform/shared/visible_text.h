#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace visible_text_detail {

// The UTF-8 form of a character that breaks a line or turns the direction
// of the text after it: U+0085, U+200E-U+200F, U+2028-U+202E, U+2066-U+2069.
inline std::optional<unsigned> LayoutCharacterAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
    };
    if (byte(0) == 0xC2 && byte(1) == 0x85) {
        return 0x85;
    }
    if (byte(0) != 0xE2 || (byte(1) != 0x80 && byte(1) != 0x81)) {
        return std::nullopt;
    }
    const unsigned character = 0x2000 + ((byte(1) & 0x3F) << 6) + (byte(2) & 0x3F);
    if ((byte(2) & 0xC0) == 0x80 && ((character >= 0x200E && character <= 0x200F) ||
                                     (character >= 0x2028 && character <= 0x202E) ||
                                     (character >= 0x2066 && character <= 0x2069))) {
        return character;
    }
    return std::nullopt;
}

} // namespace visible_text_detail

// VisibleText: a value (a file or folder name, line 1, an owner) as a
// message shows it, with every character that could break a line or turn
// the text around written out (\n, \t, \x1b, \u202e), so that no name can
// add words of its own to a message. The core's messages and the runtimes'
// reasons both use it.
inline std::string VisibleText(const std::string& text) {
    std::string shown;
    char escape[8];
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else if (const std::optional<unsigned> layout =
                       visible_text_detail::LayoutCharacterAt(text, at)) {
            std::snprintf(escape, sizeof escape, "\\u%04x", *layout);
            shown += escape;
            at += *layout == 0x85 ? 1 : 2;
        } else {
            shown += text[at];
        }
    }
    return shown;
}
