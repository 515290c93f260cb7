/*
 * Converts between program bytes and UTF-16 unit for unit, since wchar_t has 16 bits on Windows.
 */
#include "platform/win32/wide_text.h"

std::wstring Wide(const std::string& text) {
    const std::u16string decoded = DecodeText(text).text;
    return {decoded.begin(), decoded.end()};
}

std::string Bytes(const std::wstring& text, TextEncoding shownIn) {
    return EncodeText(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), shownIn);
}
