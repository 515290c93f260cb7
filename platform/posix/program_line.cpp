/*
 * Turns one configured line and a path into a program start. Read picks between the line as one
 * whole name and the words CommandWords makes of it; the first word goes to StartProgram as the
 * program, the rest as arguments, the path last.
 */
#include "platform/posix/program_launch.h"

#include "platform/shared/program_line.h"

#include <sys/stat.h>

std::vector<std::string> CommandWords(const std::string& line) {
    std::vector<std::string> words;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            inWord = false;
            continue;
        }
        // A quote opens a word even before any character, so -t "" gives two words, the second
        // empty, and a"b c"d gives the single word ab cd.
        if (!inWord) {
            words.emplace_back();
            inWord = true;
        }
        if (c != '"') {
            words.back() += c;
        }
    }
    return words;
}

std::string NeverAnOption(const std::string& path) {
    return ProgramLine::NeverAnOption(path, '/');
}

ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path) {
    struct stat status {};
    using Words = std::vector<std::string>;
    std::optional<Words> words = ProgramLine::Read<Words>(
        programLine, stat(programLine.c_str(), &status) == 0,
        [](const std::string& whole) { return Words{whole}; }, CommandWords,
        [](const Words& parts) { return parts.empty() ? std::string() : parts.front(); });
    if (!words) {
        return {ProgramStart::Outcome::NotFound, ProgramLine::NamesNoProgram};
    }
    const std::string program = words->front();
    // StartProgram puts the name in argv[0] itself, so leaving it here would pass it twice.
    words->erase(words->begin());
    words->push_back(NeverAnOption(path));
    return StartProgram(program, *words);
}
