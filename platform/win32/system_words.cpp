/*
 * Turns a system error code into UTF-8 words that fit inside a caller's sentence.
 */
#include "platform/win32/system_words.h"

#include "platform/win32/wide_path.h"

std::string SystemWords(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words =
        length > 0 ? Bytes(std::wstring(text, length)) : "Error " + std::to_string(error);
    // The system allocated this buffer; after a failure it is still null, which LocalFree accepts.
    LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                              words.back() == ' ')) {
        words.pop_back();
    }
    return words;
}
