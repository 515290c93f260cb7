#pragma once

#include <cstddef>

// A box sizes itself to its longest line and breaks lines only at blanks,
// so a value of hundreds of characters without one (a long path on line 1)
// would make it wider than the screen. In the text as a box shows it, a run
// of more than `longest` characters with no blank is broken into lines of
// at most that many: after its last folder separator where that leaves at
// least half a line, else at the length itself, never inside a character
// of two UTF-16 units.
template <typename Text> Text WithLongRunsBroken(const Text& text, std::size_t longest) {
    const auto isBlank = [](auto c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isSeparator = [](auto c) { return c == '\\' || c == '/'; };
    const auto isSecondUnit = [](auto c) { return c >= 0xDC00 && c <= 0xDFFF; };
    Text shown;
    std::size_t run = 0;       // characters since the last blank or break
    std::size_t separator = 0; // where in shown the run may break, after a separator; 0: nowhere
    for (const auto c : text) {
        if (isBlank(c)) {
            run = 0;
            separator = 0;
        } else if (run >= longest && !isSecondUnit(c)) {
            const std::size_t at = separator != 0 ? separator : shown.size();
            shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at), '\n');
            run = shown.size() - at - 1;
            separator = 0;
        }
        shown += c;
        if (!isBlank(c)) {
            ++run;
            if (isSeparator(c) && run >= longest / 2) {
                separator = shown.size();
            }
        }
    }
    return shown;
}
