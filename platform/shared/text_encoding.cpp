/*
 * Turns bytes into UTF-16 text and back, and keeps track of which encoding the bytes were in.
 * Decoding tries strict UTF-8 over the whole input and, if that fails anywhere, reads every byte
 * as Windows-1252, so decoding itself never fails. The caller hands the encoding it got back in
 * when encoding, and unchanged text then gives the same bytes again. Nothing is shared between
 * calls but a constant table.
 */
#include "platform/shared/text_encoding.h"

#include <array>
#include <optional>

namespace {

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined stand
// for the control characters of the same number, as Windows reads them.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t FromWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char16_t(byte);
}

// The inverse of FromWindows1252. U+0080 gives none, since byte 0x80 stands for U+20AC, while
// U+0081 is found in the table and goes back to 0x81.
std::optional<char> ToWindows1252(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<char>(character);
    }
    for (std::size_t index = 0; index < HighControls.size(); ++index) {
        if (HighControls[index] == character) {
            return static_cast<char>(0x80 + index);
        }
    }
    return std::nullopt;
}

// The characters of strict UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF) as UTF-16; nothing when the bytes are not that.
std::optional<std::u16string> FromUtf8(std::string_view bytes) {
    std::u16string text;
    // Enough for any input: one to three bytes become one unit, and four bytes become two.
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        int following = 0;
        // The smallest code that needs a sequence of this length; a smaller one is an overlong
        // form.
        char32_t least = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            text += static_cast<char16_t>(lead);
            ++at;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            following = 1;
            least = 0x80;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            following = 2;
            least = 0x800;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            following = 3;
            least = 0x10000;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Checked before the loop below reads ahead: E2 82 at the end of the input has following =
        // 2, and 0 + 2 >= 2 refuses it.
        if (at + static_cast<std::size_t>(following) >= bytes.size()) {
            return std::nullopt; // cut short
        }
        for (int index = 1; index <= following; ++index) {
            const auto next = static_cast<unsigned char>(bytes[at + index]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // C0 AF decodes to 0x2F, below its least of 0x80, and is refused. The lead test lets F5 to
        // F7 through, so the upper limit has to be checked here.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return std::nullopt;
        }
        // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten 0x200 give
        // DE00.
        if (code >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(code);
        }
        at += static_cast<std::size_t>(following) + 1;
    }
    return text;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC. Surrogates are not checked here; ToUtf8
// joins or replaces them first.
void AppendUtf8(std::string& bytes, char32_t code) {
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (code >> 18));
        bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A surrogate without its other half, which a text box can hold, is no
// character: it is written as U+FFFD.
std::string ToUtf8(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            AppendUtf8(bytes, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                  (char32_t(text[at + 1]) - 0xDC00));
            // The low half is already written as part of the pair; read again, it would add a
            // U+FFFD.
            ++at;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

} // namespace

DecodedText DecodeText(std::string_view bytes) {
    // The order matters: every byte string can be read as Windows-1252, so that reading can only
    // come second. Plain ASCII and empty input count as UTF-8.
    if (std::optional<std::u16string> text = FromUtf8(bytes)) {
        return {std::move(*text), TextEncoding::Utf8};
    }
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text += FromWindows1252(static_cast<unsigned char>(byte));
    }
    return {std::move(text), TextEncoding::Windows1252};
}

std::string EncodeText(std::u16string_view text, TextEncoding shownIn) {
    if (shownIn == TextEncoding::Windows1252) {
        std::string bytes;
        bytes.reserve(text.size());
        for (const char16_t character : text) {
            const std::optional<char> byte = ToWindows1252(character);
            if (!byte) {
                // One character that does not fit sends the whole text to UTF-8, and the bytes
                // gathered so far are dropped, so a result never mixes encodings.
                return ToUtf8(text);
            }
            bytes += *byte;
        }
        return bytes;
    }
    return ToUtf8(text);
}
