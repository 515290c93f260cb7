#pragma once

#include <string>

// Whether double quotes around a whole answer, with none inside, are part
// of it. Windows file
// names cannot hold one, so a path in quotes, as Explorer's "Copy as path"
// gives it, is the path inside them; on Linux a quote is a character of a
// name like any other.
enum class QuotesAround { Kept, Dropped };

// A prompt shows its default through the desktop's own text type, which may
// not hold every byte of it. An answer the user left as it was shown goes
// back as the bytes it came from; anything retyped is converted. Line breaks
// at the end of an answer go: a path copied from a terminal ends with one.
template <typename ShownText, typename ToBytes>
std::string PromptAnswerBytes(const ShownText& answer, const ShownText& shownDefault,
                              const std::string& defaultBytes, ToBytes toBytes,
                              QuotesAround quotes = QuotesAround::Kept) {
    if (answer == shownDefault) {
        return defaultBytes;
    }
    std::string bytes = toBytes(answer);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) {
        bytes.pop_back();
    }
    const bool quotedWhole = bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"' &&
                             bytes.find('"', 1) == bytes.size() - 1;
    if (quotes == QuotesAround::Dropped && quotedWhole) {
        bytes = bytes.substr(1, bytes.size() - 2);
    }
    return bytes;
}
