#include "platform/posix/program_launch.h"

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
    return path.starts_with('-') ? "./" + path : path;
}

ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path) {
    struct stat status {};
    std::vector<std::string> words = stat(programLine.c_str(), &status) == 0
                                         ? std::vector<std::string>{programLine}
                                         : CommandWords(programLine);
    if (words.empty()) {
        return {ProgramStart::Outcome::NotFound, "It names no program"};
    }
    const std::string program = words.front();
    words.erase(words.begin());
    words.push_back(NeverAnOption(path));
    return StartProgram(program, words);
}
