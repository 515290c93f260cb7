/*
 * Each case row becomes the arguments after the program's name, goes through AnswerCommandLine
 * with the description of the main window, and the result is compared with the row. An empty
 * result means that the window is to open, while a filled one carries the exit code, the text and
 * the fault flag. The expected texts are built from Usage and Refusal, so the wording is held to
 * the letter.
 */
#include "app/command_line.h"
#include "app/form1_window.h"
#include "app/version.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Compared whole with the answer, so spaces, blank lines and the final line end count. A change to
// the program's help text has to be made here too.
const std::string Usage = "Usage: tarnwell [--help | --version]\n"
                          "Shows the catalogue of ZIP archives kept in the ziplog.ini of the "
                          "current folder;\n"
                          "a double-click on a name opens the archive in the archive program.\n\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n";

// Wraps a reason in the two lines that every refusal shares: "unknown option '-x'" becomes
// "tarnwell: unknown option '-x'", then the hint to try --help, each ended by a line feed.
std::string Refusal(const std::string& why) {
    return "tarnwell: " + why + "\nTry 'tarnwell --help' for more information.\n";
}

struct CommandLineCase {
    std::string name;
    std::vector<const char*> arguments; // after the program's own name
    bool answered;                      // false: the window opens
    // Left empty where answered is false, since the test then has nothing to compare it with.
    CommandLineAnswer answer;
};

// GoogleTest finds this by the type of its argument and shows the case's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, IsAnsweredBeforeAnyWindowOrOnlyOpensTheWindow) {
    const CommandLineCase& c = GetParam();
    // The program's name takes place 0, as it does in main, so a row without arguments still gives
    // a count of 1.
    std::vector<const char*> argv = {"tarnwell"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());

    const std::optional<CommandLineAnswer> answer =
        AnswerCommandLine(Form1Window(), static_cast<int>(argv.size()), argv.data());

    // A mismatch ends the test here. Past this line an empty answer is one the row expected, and
    // the check below keeps it from being dereferenced.
    ASSERT_EQ(answer.has_value(), c.answered);
    if (answer) {
        EXPECT_EQ(answer->exitCode, c.answer.exitCode);
        EXPECT_EQ(answer->text, c.answer.text);
        EXPECT_EQ(answer->isFault, c.answer.isFault);
    }
}

// The rows also fix the order of decisions. "--version --help" gives the version, so the first
// question wins, yet "--help more" is refused, so a question does not hide a stray argument after
// it. "/?" asks for help while "/" is a plain argument, and a lone "-" counts as an argument and
// not as an option. Answers to questions exit with 0 and refusals with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{.name = "nothing", .arguments = {}, .answered = false, .answer = {}},
        CommandLineCase{
            .name = "help", .arguments = {"--help"}, .answered = true, .answer = {0, Usage, false}},
        CommandLineCase{.name = "help_as_windows_asks",
                        .arguments = {"/?"},
                        .answered = true,
                        .answer = {0, Usage, false}},
        CommandLineCase{.name = "a_slash_alone_is_an_argument",
                        .arguments = {"/"},
                        .answered = true,
                        .answer = {2, Refusal("unexpected argument '/'"), true}},
        CommandLineCase{.name = "version",
                        .arguments = {"--version"},
                        .answered = true,
                        .answer = {0, "Tarnwell " TARNWELL_VERSION "\n", false}},
        CommandLineCase{.name = "the_first_question_is_answered",
                        .arguments = {"--version", "--help"},
                        .answered = true,
                        .answer = {0, "Tarnwell " TARNWELL_VERSION "\n", false}},
        CommandLineCase{.name = "unknown_option",
                        .arguments = {"-x"},
                        .answered = true,
                        .answer = {2, Refusal("unknown option '-x'"), true}},
        CommandLineCase{.name = "unknown_long_option",
                        .arguments = {"--verbose"},
                        .answered = true,
                        .answer = {2, Refusal("unknown option '--verbose'"), true}},
        CommandLineCase{.name = "an_archive_named",
                        .arguments = {"tax papers.zip"},
                        .answered = true,
                        .answer = {2, Refusal("unexpected argument 'tax papers.zip'"), true}},
        CommandLineCase{.name = "help_with_an_argument",
                        .arguments = {"--help", "more"},
                        .answered = true,
                        .answer = {2, Refusal("unexpected argument 'more'"), true}},
        CommandLineCase{.name = "a_lone_dash",
                        .arguments = {"-"},
                        .answered = true,
                        .answer = {2, Refusal("unexpected argument '-'"), true}}));

} // namespace
