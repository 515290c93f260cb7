/*
 * Turns the words after the program name into an answer to print, or into nothing when there are
 * none. One pass checks the words in order: a help or version word settles the answer, and the
 * first word of another kind ends the pass with a refusal. Usage and refusal texts both take the
 * command name from the lower-cased application title.
 */
#include "app/command_line.h"

#include "catalogue/catalogue.h"

#include <cctype>
#include <string_view>

namespace {

// The command's name as a shell user types it.
std::string CommandName(const WindowDescription& window) {
    std::string name = window.applicationTitle;
    for (char& c : name) {
        // A plain char may be negative, which std::tolower does not accept apart from EOF, hence
        // the unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::string Usage(const WindowDescription& window) {
    return "Usage: " + CommandName(window) +
           " [--help | --version]\n"
           "Shows the catalogue of ZIP archives kept in the " +
           Catalogue::FileName +
           " of the current folder;\n"
           "a double-click on a name opens the archive in the archive program.\n\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

CommandLineAnswer Refused(const WindowDescription& window, const std::string& why) {
    const std::string command = CommandName(window);
    return {2, command + ": " + why + "\nTry '" + command + " --help' for more information.\n",
            true};
}

} // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(const WindowDescription& window, int argc,
                                                   const char* const* argv) {
    std::optional<CommandLineAnswer> answer;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // "/?" asks for the usage as Windows programs are asked; no argument
        // is taken anyway, so it means nothing else on Linux either.
        const bool help = word == "--help" || word == "/?";
        if (help || word == "--version") {
            // The first request wins, but later words are still checked: "--version --help" gives
            // the version, "--help x" is refused with 2.
            if (!answer) {
                answer = help
                             ? CommandLineAnswer{0, Usage(window), false}
                             : CommandLineAnswer{
                                   0, window.applicationTitle + " " + window.version + "\n", false};
            }
        } else if (word.size() > 1 && word.front() == '-') {
            return Refused(window, "unknown option '" + std::string(word) + "'");
        } else {
            // A lone "-" and an empty word end here too, as the size test bars them from being
            // options.
            return Refused(window, "unexpected argument '" + std::string(word) + "'");
        }
    }
    return answer;
}
