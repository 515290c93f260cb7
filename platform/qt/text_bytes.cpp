#include "platform/qt/text_bytes.h"

#include <QStringDecoder>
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

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        int following = 0;
        char32_t least = 0;
        char32_t code = 0;
        if (lead < 0x80) {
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
            return false;
        }
        if (at + static_cast<std::size_t>(following) >= bytes.size()) {
            return false; // cut short
        }
        for (int index = 1; index <= following; ++index) {
            const auto next = static_cast<unsigned char>(bytes[at + index]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        at += static_cast<std::size_t>(following) + 1;
    }
    return true;
}

} // namespace

ShownText ShowBytes(const std::string& bytes) {
    if (IsUtf8(bytes)) {
        // A mark at the start of a value is part of it: it is kept and shown.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return {decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))),
                TextEncoding::Utf8};
    }
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        text[static_cast<qsizetype>(index)] =
            QChar(FromWindows1252(static_cast<unsigned char>(bytes[index])));
    }
    return {text, TextEncoding::Windows1252};
}

std::string BytesOf(const QString& text, TextEncoding shownIn) {
    if (shownIn == TextEncoding::Windows1252) {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(text.size()));
        for (QChar character : text) {
            const std::optional<char> byte = ToWindows1252(character.unicode());
            if (!byte) {
                return BytesOf(text, TextEncoding::Utf8);
            }
            bytes += *byte;
        }
        return bytes;
    }
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}
