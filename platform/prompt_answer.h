#pragma once

#include <string>

// A prompt shows its default through the desktop's own text type, which may
// not hold every byte of it. An answer the user left as it was shown goes
// back as the bytes it came from; anything retyped is converted.
template <typename ShownText, typename ToBytes>
std::string PromptAnswerBytes(const ShownText& answer, const ShownText& shownDefault,
                              const std::string& defaultBytes, ToBytes toBytes) {
    return answer == shownDefault ? defaultBytes : toBytes(answer);
}
