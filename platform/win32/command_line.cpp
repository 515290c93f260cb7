#include "platform/win32/command_line.h"

#include "platform/shared/program_line.h"

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The options with a quote that the C runtime would still find open closed:
// a quote counts unless an odd number of backslashes comes before it.
std::wstring WithQuotesClosed(const std::wstring& options) {
    bool quoted = false;
    std::size_t backslashes = 0;
    for (const wchar_t c : options) {
        if (c == L'"' && backslashes % 2 == 0) {
            quoted = !quoted;
        }
        backslashes = c == L'\\' ? backslashes + 1 : 0;
    }
    if (!quoted) {
        return options;
    }
    // Backslashes before the closing quote are doubled, or they would escape it.
    return options + std::wstring(backslashes, L'\\') + L"\"";
}

} // namespace

std::wstring QuotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is doubled,
        // and the quote itself escaped.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote must not be escaped by a trailing backslash.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::string NeverAnOption(const std::string& path) {
    return ProgramLine::NeverAnOption(path, '\\');
}

ProgramAndOptions SplitProgram(const std::wstring& line) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) {
        ++start;
    }
    if (start < line.size() && line[start] == L'"') {
        const std::size_t close = line.find(L'"', start + 1);
        if (close == std::wstring::npos) {
            const std::wstring program = line.substr(start + 1);
            return {program, L"\"" + program + L"\"", {}};
        }
        return {line.substr(start + 1, close - start - 1), line.substr(start, close - start + 1),
                WithQuotesClosed(line.substr(close + 1))};
    }
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end])) {
        ++end;
    }
    const std::wstring program = line.substr(start, end - start);
    return {program, program, WithQuotesClosed(line.substr(end))};
}
