/*
 * Starts small shell scripts through StartProgram and LaunchProgramLine and checks what reaches
 * them, and checks the reasons given when a line cannot be started. A started program runs on
 * beside the test, so each script leaves a file in the test's folder and WaitFor polls for it.
 * Scripts with several words to report write to a second name and rename it, so that a poll cannot
 * see half a file. The cases cover the split of a line into words, the arguments a program
 * receives, the failure texts and the search along PATH.
 */
#include "platform/posix/program_launch.h"
#include "tests/support/program_line_cases.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Polls up to 400 times with 25 milliseconds between, about 10 seconds in all, and returns as soon
// as the condition holds. A slow machine therefore costs time and not a failure.
bool WaitFor(const auto& condition) {
    for (int waited = 0; waited < 400; ++waited) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The state letter of a process ("Z" for a zombie), or "" once it is gone.
std::string ProcessState(pid_t pid) {
    // The line reads like "12 (a) b) Z 1": the name stands in brackets and may hold brackets
    // itself, so the search runs from the end. Two characters after the last ")" comes the state,
    // here "Z". Text without a ")" gives "".
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t afterName = stat.rfind(')');
    return afterName == std::string::npos ? "" : stat.substr(afterName + 2, 1);
}

// A program that records its pid, its session and whether it holds the
// descriptor number it is given, then ends.
class LaunchedProgram : public testing::Test {
protected:
    void SetUp() override {
        // The sed call cuts the stat line up to the last ") ", so the words left are state,
        // parent, process group and session, which makes $4 the session. The rename at the end
        // makes the record appear complete.
        WriteBytes(standIn, "#!/bin/sh\n"
                            "set -- $(sed 's/.*) //' /proc/$$/stat)\n"
                            "held=no; [ -e /proc/$$/fd/$FD ] && held=yes\n"
                            "echo \"$$ $4 $held\" > record.part && mv record.part record\n");
        fs::permissions(standIn, fs::perms::owner_all);
    }

    TemporaryFolder folder;
    // This uses folder.Path(), so it has to be declared after folder.
    const fs::path standIn = folder.Path() / "stand-in";
};

TEST_F(LaunchedProgram, RunsInASessionOfItsOwnHoldsNoDescriptorOfOursAndIsReaped) {
    // A descriptor someone opened without close-on-exec.
    const int inheritable = open(".", O_RDONLY);
    // Without a valid descriptor the script would look for a number that cannot exist, and "no"
    // would prove nothing.
    ASSERT_GE(inheritable, 0);
    // The number travels in the environment because the script replaces its own arguments with
    // set.
    setenv("FD", std::to_string(inheritable).c_str(), 1);

    ASSERT_EQ(StartProgram(standIn.string(), {"ignored"}).outcome, ProgramStart::Outcome::Started);

    ASSERT_TRUE(WaitFor([] { return fs::exists("record"); })) << "the program never ran";
    // It is closed only after the record exists, so it was open here while the script looked for
    // it.
    close(inheritable);
    pid_t pid = 0;
    pid_t session = 0;
    std::string held;
    std::istringstream(ReadBytes("record")) >> pid >> session >> held;
    // A session has the process id of its leader, so equal numbers mean that the program leads its
    // own.
    EXPECT_EQ(session, pid) << "it leads a session of its own";
    EXPECT_NE(session, getsid(0));
    EXPECT_EQ(held, "no") << "our descriptor reached it";
    // A program that has ended but was not waited for stays in /proc with state Z. An empty state
    // therefore means that it has been reaped, not just that it has ended.
    EXPECT_TRUE(WaitFor([pid] { return ProcessState(pid).empty(); }))
        << "it stayed behind in state " << ProcessState(pid);
}

struct WordsCase {
    std::string name;
    std::string line;
    std::vector<std::string> words;
};

// Lets GoogleTest show the case's name where it would print the struct's bytes.
void PrintTo(const WordsCase& c, std::ostream* out) {
    *out << c.name;
}

class LineWords : public testing::TestWithParam<WordsCase> {};

// The split is tested by itself here, with no file or process involved.
TEST_P(LineWords, BlanksPartWordsAndDoubleQuotesGroupThem) {
    EXPECT_EQ(CommandWords(GetParam().line), GetParam().words);
}

using Words = std::vector<std::string>;

// Quotes group and then vanish, even within a word: a"b c"d becomes the one word "ab cd". An empty
// pair of quotes still makes a word, while blanks alone make none. Backslashes are plain
// characters, so a Windows path comes through whole.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineWords,
    testing::Values(
        WordsCase{.name = "one_word", .line = "ark", .words = Words{"ark"}},
        WordsCase{.name = "options",
                  .line = "/usr/bin/ark  -b\t--x ",
                  .words = Words{"/usr/bin/ark", "-b", "--x"}},
        WordsCase{.name = "quoted_program",
                  .line = "\"/opt/my tools/ark\" -b",
                  .words = Words{"/opt/my tools/ark", "-b"}},
        WordsCase{.name = "quotes_inside_a_word", .line = "a\"b c\"d", .words = Words{"ab cd"}},
        WordsCase{.name = "backslashes_stay",
                  .line = "c:\\progra~1\\winzip\\winzip32.exe",
                  .words = Words{"c:\\progra~1\\winzip\\winzip32.exe"}},
        WordsCase{
            .name = "an_open_quote_runs_to_the_end", .line = "\"ark -b", .words = Words{"ark -b"}},
        WordsCase{.name = "empty_quotes_are_a_word", .line = "\"\"", .words = Words{""}},
        WordsCase{.name = "only_blanks", .line = " \t ", .words = Words{}}));

struct LineCase {
    std::string name;
    std::string line;    // line 1; "$" stands for the folder of the test
    std::string archive; // as stored
    // These are the arguments after the program's own name, which "$@" leaves out.
    std::vector<std::string> received;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

// A stand-in archive program in a folder whose name holds a space, keeping
// its arguments one a line.
class ProgramLine : public testing::TestWithParam<LineCase> {
protected:
    void SetUp() override {
        fs::create_directory("Archive Program");
        // Printing one argument a line shows where each begins and ends: "tax papers.zip" split at
        // its space would give two lines.
        WriteBytes(standIn, "#!/bin/sh\nprintf '%s\\n' \"$@\" > received.part && "
                            "mv received.part received\n");
        fs::permissions(standIn, fs::perms::owner_all);
    }

    TemporaryFolder folder;
    const fs::path standIn = folder.Path() / "Archive Program" / "ark";
};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The line break at the end does not produce an extra empty line, while an empty argument in
    // between would still show as one.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_P(ProgramLine, StartsTheProgramItNamesWithItsOptionsThenTheArchiveAsOneArgument) {
    // The folder's path is known only at run time, so the "$" in the case is filled in here.
    const std::string line = InFolder(GetParam().line, folder.Path());

    ASSERT_EQ(LaunchProgramLine(line, GetParam().archive).outcome, ProgramStart::Outcome::Started);

    ASSERT_TRUE(WaitFor([] { return fs::exists("received"); })) << "the program never ran";
    EXPECT_EQ(LinesOf(ReadBytes("received")), GetParam().received);
}

// A line that names an existing file is taken whole, space and all. Otherwise it is split into
// words, and the archive follows the options as the last argument. A relative name that starts
// with "-" gets "./" in front, so that the program cannot take it for an option. An absolute one
// starts with "/" and needs no such help. The "$HOME" and ";" in the last case arrive unchanged,
// as no shell reads them.
INSTANTIATE_TEST_SUITE_P(Lines, ProgramLine,
                         testing::Values(LineCase{.name = "an_existing_path_with_a_space",
                                                  .line = "$/Archive Program/ark",
                                                  .archive = "tax papers.zip",
                                                  .received = Words{"tax papers.zip"}},
                                         LineCase{.name = "a_path_with_options",
                                                  .line = "$/Archive\" \"Program/ark -x --y=1",
                                                  .archive = "a.zip",
                                                  .received = Words{"-x", "--y=1", "a.zip"}},
                                         LineCase{.name = "a_quoted_path_with_options",
                                                  .line = "\"$/Archive Program/ark\" -x",
                                                  .archive = "a.zip",
                                                  .received = Words{"-x", "a.zip"}},
                                         LineCase{.name = "a_quoted_path_alone",
                                                  .line = "\"$/Archive Program/ark\"",
                                                  .archive = "a.zip",
                                                  .received = Words{"a.zip"}},
                                         LineCase{.name = "a_trailing_space",
                                                  .line = "\"$/Archive Program/ark\" ",
                                                  .archive = "a.zip",
                                                  .received = Words{"a.zip"}},
                                         LineCase{.name = "an_archive_that_looks_like_an_option",
                                                  .line = "$/Archive Program/ark",
                                                  .archive = "-r.zip",
                                                  .received = Words{"./-r.zip"}},
                                         LineCase{
                                             .name = "an_absolute_archive_stays_as_it_is",
                                             .line = "$/Archive Program/ark",
                                             .archive = "/zips/-r & (1) 'x' ;$HOME.zip",
                                             .received = Words{"/zips/-r & (1) 'x' ;$HOME.zip"}}));

using Outcome = ProgramStart::Outcome;

class ProgramNotStarted : public testing::TestWithParam<ReasonCase> {
protected:
    TemporaryFolder folder;
};

TEST_P(ProgramNotStarted, SaysWhyInPlainWords) {
    // This file gets no execute permission. The next one does, so that its content is what stops
    // it.
    WriteBytes("not executable", "#!/bin/sh\n");
    // The space after \x04 also ends the escape, which would otherwise take in any hexadecimal
    // digit that followed.
    WriteBytes("not a program", "PK\x03\x04 this is no program");
    fs::permissions("not a program", fs::perms::owner_all);
    fs::create_directory("folder");
    // A plain file, to be used as if it were a folder in "$/plain/ark".
    WriteBytes("plain", "x");
    const std::string line = InFolder(GetParam().line, folder.Path());
    const ProgramStart start = LaunchProgramLine(line, "a.zip");
    EXPECT_EQ(start.outcome, GetParam().outcome);
    EXPECT_EQ(start.problem, GetParam().reason);
}

// NotFound means that the line leads to no file: nothing has that name, the path runs through a
// file, or the line is blank. NotStarted means that something is there but cannot be run. The
// trailing space in "$/gone " must not change the reason given.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramNotStarted,
    testing::Values(
        ReasonCase{.name = "missing",
                   .line = "$/no such program",
                   .outcome = Outcome::NotFound,
                   .reason = "No file has that name"},
        ReasonCase{.name = "missing_with_a_trailing_space",
                   .line = "$/gone ",
                   .outcome = Outcome::NotFound,
                   .reason = "No file has that name"},
        ReasonCase{.name = "not_on_the_search_path",
                   .line = "no-such-program-anywhere-on-path",
                   .outcome = Outcome::NotFound,
                   .reason = "No program of that name is on the search path (PATH)"},
        ReasonCase{
            .name = "not_executable",
            .line = "$/not executable",
            .outcome = Outcome::NotStarted,
            .reason = "It may not be run: it is not marked as a program, or a folder on its way "
                      "may not be entered"},
        ReasonCase{.name = "a_folder",
                   .line = "$/folder",
                   .outcome = Outcome::NotStarted,
                   .reason = "It is a folder, not a program"},
        ReasonCase{.name = "not_a_program",
                   .line = "$/not a program",
                   .outcome = Outcome::NotStarted,
                   .reason = "It is not a program that this system can run"},
        ReasonCase{.name = "through_a_file",
                   .line = "$/plain/ark",
                   .outcome = Outcome::NotFound,
                   .reason = "A part of its path is not a folder"},
        ReasonCase{.name = "empty",
                   .line = "",
                   .outcome = Outcome::NotFound,
                   .reason = "It names no program"},
        ReasonCase{.name = "blanks",
                   .line = "  ",
                   .outcome = Outcome::NotFound,
                   .reason = "It names no program"}));

// A case in which nothing is found must also leave nothing run, which the test checks by the
// missing "ran" file.
struct SearchCase {
    std::string name;
    std::string path; // PATH; "$" stands for the folder of the test
    bool found;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

// A program of an unlikely name planted in the current folder and in a
// folder below it, as another user could in a shared folder, each leaving
// its mark when it runs.
class BareProgramName : public testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        if (path != nullptr) {
            // The text is copied because the pointer from getenv need not stay good once setenv
            // changes the variable.
            oldPath = path;
        }
        fs::create_directory("below");
        for (const char* planted : {"tarnwell-planted", "below/tarnwell-planted"}) {
            // The script needs nothing from PATH, since echo is built into the shell and /bin/sh
            // is named in full. It can run under the odd values that the cases set.
            WriteBytes(planted, "#!/bin/sh\necho ran > ran\n");
            fs::permissions(planted, fs::perms::owner_all);
        }
    }
    void TearDown() override {
        // A PATH that was not set is removed again. Setting it to "" would not be the same and
        // would carry over into later tests.
        if (oldPath) {
            setenv("PATH", oldPath->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

    TemporaryFolder folder;
    std::optional<std::string> oldPath;
};

// Only PATH's absolute folders are searched: an empty entry, "." or a
// relative one would run whatever lies in the current folder.
TEST_P(BareProgramName, IsLookedUpInTheAbsoluteFoldersOfPathAlone) {
    // The value is set just before the launch, so the lookup of the bare name meets the case's
    // PATH. TearDown puts the old one back even if an assertion ends the test early.
    setenv("PATH", InFolder(GetParam().path, folder.Path()).c_str(), 1);
    const ProgramStart start = LaunchProgramLine("tarnwell-planted", "a.zip");
    if (GetParam().found) {
        ASSERT_EQ(start.outcome, ProgramStart::Outcome::Started);
        EXPECT_TRUE(WaitFor([] { return fs::exists("ran"); })) << "it did not run in 10 seconds";
    } else {
        EXPECT_EQ(start.outcome, ProgramStart::Outcome::NotFound);
        EXPECT_EQ(start.problem, "No program of that name is on the search path (PATH)");
        EXPECT_FALSE(fs::exists("ran")); // nothing was started that could still write it
    }
}

// "below" and "$/below" name the same folder with the same planted program, yet only the absolute
// form finds it. "/nowhere:$" shows that an entry without the program does not end the search.
INSTANTIATE_TEST_SUITE_P(
    Paths, BareProgramName,
    testing::Values(SearchCase{.name = "an_empty_entry", .path = "/usr/bin::/bin", .found = false},
                    SearchCase{
                        .name = "an_empty_entry_at_the_end", .path = "/bin:", .found = false},
                    SearchCase{.name = "an_empty_path", .path = "", .found = false},
                    SearchCase{.name = "dot", .path = ".", .found = false},
                    SearchCase{.name = "dot_slash", .path = "/usr/bin:./", .found = false},
                    SearchCase{.name = "relative", .path = "below:/bin", .found = false},
                    SearchCase{.name = "absolute", .path = "/nowhere:$", .found = true},
                    SearchCase{.name = "absolute_below", .path = "$/below", .found = true}));

} // namespace
