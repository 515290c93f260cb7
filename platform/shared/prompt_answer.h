#pragma once

#include <string>

// A prompt shows its default through the desktop's own text type, which may
// not hold every byte of it. An answer the user left as it was shown goes
// back as the bytes it came from; anything retyped is converted. Line breaks
// at the end of an answer go: a path copied from a terminal ends with one.
template <typename ShownText, typename ToBytes>
std::string PromptAnswerBytes(const ShownText& answer, const ShownText& shownDefault,
                              const std::string& defaultBytes, ToBytes toBytes) {
    if (answer == shownDefault) {
        return defaultBytes;
    }
    std::string bytes = toBytes(answer);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) {
        bytes.pop_back();
    }
    return bytes;
}
