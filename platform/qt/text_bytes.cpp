#include "platform/qt/text_bytes.h"

ShownText ShowBytes(const std::string& bytes) {
    const DecodedText decoded = DecodeText(bytes);
    // Not fromUtf16, which would take a mark at the start of a value for one
    // of the whole text and drop it: the value keeps it.
    return {QString(reinterpret_cast<const QChar*>(decoded.text.data()),
                    static_cast<qsizetype>(decoded.text.size())),
            decoded.encoding};
}

std::string BytesOf(const QString& text, TextEncoding shownIn) {
    return EncodeText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())),
                      shownIn);
}
