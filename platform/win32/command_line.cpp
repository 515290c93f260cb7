#include "platform/win32/command_line.h"

namespace win32 {

std::string QuotedArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is doubled,
        // and the quote itself escaped.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote must not be escaped by a trailing backslash.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::string NeverAnOption(const std::string& path) {
    return path.starts_with('-') ? ".\\" + path : path;
}

FirstWord SplitProgram(const std::string& line) {
    if (line.starts_with('"')) {
        const std::size_t close = line.find('"', 1);
        if (close == std::string::npos) {
            return {line.substr(1), {}};
        }
        return {line.substr(1, close - 1), line.substr(close + 1)};
    }
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string::npos) {
        return {line, {}};
    }
    return {line.substr(0, blank), line.substr(blank)};
}

} // namespace win32
