/*
 * Checks which command lines are answered with text and an exit code, and which one lets the
 * window open. Each case puts its arguments behind a program name, passes them to
 * AnswerCommandLine and compares the optional answer that comes back. No answer means that the
 * window is to open.
 */
#include "app/command_line.h"
#include "app/form1_window.h"
#include "app/version.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Compared as a whole, so a change to the help text, even to a line break, has to be made here as
// well.
const std::string Usage = "Usage: tarnwell [--help | --version]\n"
                          "Shows the catalogue of ZIP archives kept in the ziplog.ini of the "
                          "current folder;\n"
                          "a double-click on a name opens the archive in the archive program.\n\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n";

// Builds the two lines expected for a refused argument. For "unknown option '-x'" the first is
// "tarnwell: unknown option '-x'" and the second points to --help.
std::string Refusal(const std::string& why) {
    return "tarnwell: " + why + "\nTry 'tarnwell --help' for more information.\n";
}

struct CommandLineCase {
    std::string name;
    std::vector<const char*> arguments; // after the program's own name
    bool answered;                      // false: the window opens
    // Compared only when an answer came back, so it can stay empty for the case that opens the
    // window.
    CommandLineAnswer answer;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, IsAnsweredBeforeAnyWindowOrOnlyOpensTheWindow) {
    const CommandLineCase& c = GetParam();
    // The program's own name takes the first place and is counted: {"--help", "more"} is passed
    // with a count of 3.
    std::vector<const char*> argv = {"tarnwell"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());

    const std::optional<CommandLineAnswer> answer =
        AnswerCommandLine(Form1Window(), static_cast<int>(argv.size()), argv.data());

    // Stops here on a mismatch, as an answer that should not exist has no expected text to be
    // compared with.
    ASSERT_EQ(answer.has_value(), c.answered);
    if (answer) {
        EXPECT_EQ(answer->exitCode, c.answer.exitCode);
        EXPECT_EQ(answer->text, c.answer.text);
        EXPECT_EQ(answer->isFault, c.answer.isFault);
    }
}

// Of two questions the first wins, so "--version --help" prints the version. A stray argument
// outweighs a question before it: "--help more" is refused with exit code 2, not answered with 0.
// A lone "-" counts as an argument, not as an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"nothing", {}, false, {}},
        CommandLineCase{"help", {"--help"}, true, {0, Usage, false}},
        CommandLineCase{
            "version", {"--version"}, true, {0, "Tarnwell " TARNWELL_VERSION "\n", false}},
        CommandLineCase{"the_first_question_is_answered",
                        {"--version", "--help"},
                        true,
                        {0, "Tarnwell " TARNWELL_VERSION "\n", false}},
        CommandLineCase{"unknown_option", {"-x"}, true, {2, Refusal("unknown option '-x'"), true}},
        CommandLineCase{"unknown_long_option",
                        {"--verbose"},
                        true,
                        {2, Refusal("unknown option '--verbose'"), true}},
        CommandLineCase{"an_archive_named",
                        {"tax papers.zip"},
                        true,
                        {2, Refusal("unexpected argument 'tax papers.zip'"), true}},
        CommandLineCase{"help_with_an_argument",
                        {"--help", "more"},
                        true,
                        {2, Refusal("unexpected argument 'more'"), true}},
        CommandLineCase{
            "a_lone_dash", {"-"}, true, {2, Refusal("unexpected argument '-'"), true}}));

} // namespace
