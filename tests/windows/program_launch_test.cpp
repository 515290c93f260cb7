/*
 * Starts real programs and batch files through LaunchProgramLine and OpenInZipApplication, and
 * compares what they leave on disk with what each test expects. The programs are mostly copies of
 * a small recorder that writes its arguments to "command line.txt"; the batch files write theirs
 * to "received.txt". Both kinds of file are looked for by relative name, so the tests count on the
 * fixture's temporary folder being the current one. A started program runs beside the test, hence
 * the polling for its file. PATH and the registry outlast a single test, so the fixtures that
 * change them put them back or clear them in TearDown.
 */
#include "platform/file_system.h"
#include "platform/win32/command_line.h"
#include "platform/win32/program_launch.h"
#include "tests/support/program_line_cases.h"
#include "tests/support/temporary_folder.h"
#include "tests/windows/started_processes.h"
#include "tests/windows/under_wine.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

using Outcome = ProgramStart::Outcome;
using Words = std::vector<std::string>;

// The stand-in is built beside this test program.
fs::path StandIn() {
    // A null module asks for the running executable, so the recorder is found whatever the current
    // folder is.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / "record_command_line.exe";
}

// What the stand-in kept, once it has run: its command line and its
// arguments as the C runtime split them, its own name first. Empty if it
// never ran.
struct Record {
    std::string commandLine;
    Words arguments;
};

// A launch can return before the program has written anything, so this polls: 200 rounds of 50 ms
// make the 10 s the message speaks of. It is called after a start has been confirmed, since
// otherwise the whole wait would be spent for nothing. The check is an EXPECT because GoogleTest's
// ASSERT cannot be used in a function that returns a value; the caller then gets an empty record.
Record RecordOnceRun() {
    for (int waited = 0; waited < 200 && !fs::exists("command line.txt"); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists("command line.txt")) << "the stand-in left no record within 10 s";
    std::istringstream lines(ReadBytes("command line.txt"));
    Record record;
    std::getline(lines, record.commandLine);
    // Each further line is one argument. An empty line is kept as an empty argument, which is what
    // lets a test tell an empty path that was passed from one that was dropped.
    for (std::string line; std::getline(lines, line);) {
        record.arguments.push_back(line);
    }
    return record;
}

// The stand-in as "zip.exe" in a folder of the test's own.
std::string PlaceStandIn(const fs::path& folder) {
    // Makes missing parents too and accepts a folder that is already there. The copy below throws
    // if the folder already holds a zip.exe, so this is called once for each folder.
    fs::create_directories(folder);
    // The returned text is also the first word the recorder is expected to report when a test
    // launches it by this path.
    std::string program = (folder / "zip.exe").string();
    fs::copy_file(StandIn(), program);
    return program;
}

// Nothing was started since started was made; what was, has ended, so the
// marks it would leave are there.
void ExpectNoneStarted(const StartedProcesses& started) {
    // An ASSERT in a helper leaves the helper alone, not the test that called it, so the caller's
    // later checks still run.
    ASSERT_TRUE(StartedProcesses::Counted())
        << "the test program could not join a job that counts the programs it starts";
    // The wait comes before the count and before the caller's look for marks on disk: a program
    // still running might not have written its mark yet.
    EXPECT_TRUE(StartedProcesses::AllEnded(std::chrono::seconds(10)))
        << "a program this test started still ran after 10 s";
    EXPECT_EQ(started.Count(), 0u) << "programs were started";
}

// The path goes in as the archive, and received is what the program's own argument must be after
// the C runtime has taken the quoting off. The two differ in one row, the leading dash, where ".\"
// is put in front so that "-r.zip" cannot be read as an option.
struct ArgumentCase {
    std::string name;
    std::string path;
    std::string received;
};

// GoogleTest finds this by the argument's type and shows the row's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
    *out << c.name;
}

class ArchivePath : public testing::TestWithParam<ArgumentCase> {
protected:
    // GoogleTest builds a new fixture for each row, so each row has a folder object of its own.
    TemporaryFolder folder;
};

// However the archive's path is made, the archive program reads it back as
// exactly one argument, whatever folder the program lies in.
TEST_P(ArchivePath, ReachesTheProgramAsExactlyOneArgument) {
    // The folder's name holds a space and the path is passed on without quotes, so the launch must
    // see that the whole line names a file and not stop at "Archive".
    const std::string program = PlaceStandIn(folder.Path() / "Archive Program");

    ASSERT_EQ(LaunchProgramLine(program, GetParam().path).outcome, Outcome::Started);

    EXPECT_EQ(RecordOnceRun().arguments, (Words{program, GetParam().received}));
}

// The C runtime reads a backslash before a quote as an escape, so those are the hard rows. The
// path ending in "odd\" must not let its last backslash escape a closing quote: inside quotes it
// has to be written twice. In the quote row, one backslash stands before the first quote and two
// before the second; escaped with backslashes, they become three and five. The empty path needs a
// pair of quotes to exist as an argument at all. "%PATH%" must arrive as written, since no shell
// is meant to expand it.
INSTANTIATE_TEST_SUITE_P(
    Paths, ArchivePath,
    testing::Values(ArgumentCase{.name = "spaces",
                                 .path = "C:\\Users\\Ann Lee\\tax papers.zip",
                                 .received = "C:\\Users\\Ann Lee\\tax papers.zip"},
                    ArgumentCase{.name = "two_spaces",
                                 .path = "c:\\zips\\two  spaces.zip",
                                 .received = "c:\\zips\\two  spaces.zip"},
                    ArgumentCase{.name = "a_trailing_backslash",
                                 .path = "c:\\zips\\odd\\",
                                 .received = "c:\\zips\\odd\\"},
                    ArgumentCase{.name = "backslashes_before_a_space",
                                 .path = "c:\\zips\\odd\\\\ x.zip",
                                 .received = "c:\\zips\\odd\\\\ x.zip"},
                    ArgumentCase{.name = "what_cmd_would_read",
                                 .path = "c:\\zips\\a & b ^ c % d ! e ; f ' g ( h ).zip",
                                 .received = "c:\\zips\\a & b ^ c % d ! e ; f ' g ( h ).zip"},
                    ArgumentCase{.name = "variables_stay_names",
                                 .path = "c:\\zips\\100%PATH%.zip",
                                 .received = "c:\\zips\\100%PATH%.zip"},
                    ArgumentCase{.name = "a_quote_and_its_backslashes",
                                 .path = "c:\\a\\\"b\\\\\"c",
                                 .received = "c:\\a\\\"b\\\\\"c"},
                    ArgumentCase{.name = "a_leading_dash_is_no_option",
                                 .path = "-r.zip",
                                 .received = ".\\-r.zip"},
                    ArgumentCase{.name = "a_dash_inside_stays",
                                 .path = "c:\\zips\\-r.zip",
                                 .received = "c:\\zips\\-r.zip"},
                    ArgumentCase{.name = "empty", .path = "", .received = ""}));

// The options are written as the program receives them, with the line's quoting already taken off:
// --y="a b" on the line is expected as --y=a b.
struct LineCase {
    std::string name;
    std::string line; // "$" stands for the test's folder; the stand-in is in
                      // "Archive Program" there and, as zip.exe, in "Tools"
    Words options;    // what the stand-in gets before the archive's path
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramLine : public testing::TestWithParam<LineCase> {
protected:
    TemporaryFolder folder;
};

// A line that names an existing file is that program, spaces and all; any
// other is a program followed by its options. Whatever line 1's quotes do,
// the archive's path comes after them as an argument of its own.
TEST_P(ProgramLine, StartsTheProgramItNamesWithItsOptionsThenTheArchive) {
    // Two copies serve two kinds of line. "Archive Program" has a space, so it tests quotes and
    // whole-line matching; "Tools" has none, so options can follow it without quotes. The "Tools"
    // lines are relative and are resolved from the current folder.
    PlaceStandIn(folder.Path() / "Archive Program");
    PlaceStandIn(folder.Path() / "Tools");
    const std::string line = InFolder(GetParam().line, folder.Path());

    const ProgramStart start = LaunchProgramLine(line, "tax papers.zip");
    ASSERT_EQ(start.outcome, Outcome::Started) << start.problem;

    Words expected = GetParam().options;
    // The archive comes last in every row, and its name has a space, so a quote left open earlier
    // on the line would show as a wrong split.
    expected.push_back("tax papers.zip");
    Words arguments = RecordOnceRun().arguments;
    // Erasing the first element of an empty vector is undefined, so a missing record has to end
    // the test here.
    ASSERT_FALSE(arguments.empty());
    // The program's own name is dropped because the rows spell it differently, some as a full path
    // and some as "Tools\zip.exe".
    arguments.erase(arguments.begin());
    EXPECT_EQ(arguments, expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProgramLine,
                         testing::Values(LineCase{.name = "an_existing_path_with_spaces",
                                                  .line = "$\\Archive Program\\zip.exe",
                                                  .options = {}},
                                         LineCase{.name = "a_quoted_path",
                                                  .line = "\"$\\Archive Program\\zip.exe\"",
                                                  .options = {}},
                                         LineCase{.name = "a_path_with_options",
                                                  .line = "Tools\\zip.exe -x --y=\"a b\"",
                                                  .options = {"-x", "--y=a b"}},
                                         LineCase{.name = "a_quoted_path_with_options",
                                                  .line = "\"$\\Archive Program\\zip.exe\" -x",
                                                  .options = {"-x"}},
                                         LineCase{.name = "a_trailing_space",
                                                  .line = "\"$\\Archive Program\\zip.exe\" ",
                                                  .options = {}},
                                         LineCase{.name = "leading_blanks",
                                                  .line = " \t\"$\\Archive Program\\zip.exe\" -x",
                                                  .options = {"-x"}},
                                         LineCase{.name = "the_programs_quote_left_open",
                                                  .line = "\"$\\Archive Program\\zip.exe",
                                                  .options = {}},
                                         LineCase{.name = "an_options_quote_left_open",
                                                  .line = "Tools\\zip.exe -x \"oops",
                                                  .options = {"-x", "oops"}},
                                         LineCase{.name = "a_quote_left_open_after_a_backslash",
                                                  .line = "Tools\\zip.exe \"c:\\dir\\",
                                                  .options = {"c:\\dir\\"}},
                                         LineCase{.name = "an_escaped_quote_is_no_opening",
                                                  .line = "Tools\\zip.exe a\\\"b",
                                                  .options = {"a\"b"}}));

class ProgramNotStarted : public testing::TestWithParam<ReasonCase> {
protected:
    TemporaryFolder folder;
};

TEST_P(ProgramNotStarted, SaysWhyInPlainWords) {
    // The name ends like a program's but the content is plain text, so the file is found and the
    // failure must come from starting it.
    WriteBytes("text.exe", "this is no program");
    // A folder with a program's ending checks that the name alone does not decide.
    fs::create_directory("folder.exe");
    const std::string line = InFolder(GetParam().line, folder.Path());
    const ProgramStart start = LaunchProgramLine(line, "a.zip");
    EXPECT_EQ(start.outcome, GetParam().outcome);
    EXPECT_EQ(start.problem, GetParam().reason);
}

// NotFound is for lines that lead to no file, NotStarted for something that is there but cannot
// run. The reasons are compared word for word, so a change of wording has to be made here too. A
// trailing blank changes nothing: "gone.exe " gets the same reason as "gone.exe", and a line of
// blanks the same as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramNotStarted,
    testing::Values(ReasonCase{.name = "missing",
                               .line = "$\\gone.exe",
                               .outcome = Outcome::NotFound,
                               .reason = "No file has that name"},
                    ReasonCase{.name = "missing_with_a_trailing_space",
                               .line = "$\\gone.exe ",
                               .outcome = Outcome::NotFound,
                               .reason = "No file has that name"},
                    ReasonCase{.name = "through_a_missing_folder",
                               .line = "$\\nowhere\\zip.exe",
                               .outcome = Outcome::NotFound,
                               .reason = "A folder on its path does not exist"},
                    ReasonCase{.name = "not_on_the_search_path",
                               .line = "no-such-program-anywhere",
                               .outcome = Outcome::NotFound,
                               .reason = "No program of that name is on the search path (PATH)"},
                    ReasonCase{.name = "a_folder",
                               .line = "$\\folder.exe",
                               .outcome = Outcome::NotStarted,
                               .reason = "It is a folder, not a program"},
                    ReasonCase{.name = "not_a_program",
                               .line = "$\\text.exe",
                               .outcome = Outcome::NotStarted,
                               .reason = "It is not a program that Windows can run"},
                    ReasonCase{.name = "empty",
                               .line = "",
                               .outcome = Outcome::NotFound,
                               .reason = "It names no program"},
                    ReasonCase{.name = "blanks",
                               .line = " \t",
                               .outcome = Outcome::NotFound,
                               .reason = "It names no program"}));

// One PATH to search and whether "zip" may be found through it. Where found is false, the test
// also checks that no program left a record.
struct SearchCase {
    std::string name;
    std::string path; // PATH: "$" stands for the test's folder, "@" for PATH as it was
    bool found;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

// Line 1 names "zip", without a folder or ".exe": the stand-in is zip.exe
// in "Tools" below the test's folder, and the current folder holds a
// zip.exe that is no program, so a search of it could not go unseen.
class BareProgramName : public testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override {
        // 32767 characters is the most Windows allows for an environment variable.
        char path[32767];
        const DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
        // On success the call returns the length without the closing null, which is below the
        // buffer's size; if the buffer is too small it returns the size needed, and on failure 0.
        // So any result that is not a success gives an empty string, and the uninitialised buffer
        // is not read.
        oldPath.assign(path, length < sizeof path ? length : 0);
        PlaceStandIn(folder.Path() / "Tools");
        // If this file were picked, the start would fail as "not a program" and not as NotFound,
        // so the outcome shows which file the search reached.
        WriteBytes("zip.exe", "this is no program");
    }
    // PATH belongs to the whole process, so a changed one would carry over into later tests.
    // TearDown runs even when an ASSERT has ended the test early.
    void TearDown() override { SetEnvironmentVariableA("PATH", oldPath.c_str()); }

    TemporaryFolder folder;
    std::string oldPath;
};

// Only the system's folders and PATH's absolute ones are searched, never the
// current folder, which another user may share.
TEST_P(BareProgramName, IsFoundOnlyInTheAbsoluteFoldersOfPath) {
    // "$" is filled in before "@", so a "$" that happens to be in the machine's own PATH is left
    // as it is.
    std::string path = InFolder(GetParam().path, folder.Path());
    if (const std::size_t at = path.find('@'); at != std::string::npos) {
        path.replace(at, 1, oldPath);
    }
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", path.c_str()));

    const ProgramStart start = LaunchProgramLine("zip", "tax.zip");
    if (GetParam().found) {
        ASSERT_EQ(start.outcome, Outcome::Started) << start.problem;
        EXPECT_EQ(RecordOnceRun().arguments, (Words{"zip", "tax.zip"}));
    } else {
        EXPECT_EQ(start.outcome, Outcome::NotFound) << start.problem;
        EXPECT_EQ(start.problem, "No program of that name is on the search path (PATH)");
        EXPECT_FALSE(fs::exists("command line.txt")) << "a program ran";
    }
}

// The rows with "@" that expect nothing need a machine with no zip program on its own PATH.
// "Tools" and ".\Tools" do lead to a working copy from the current folder, so a search that
// followed relative entries would start it and fail the row. Empty entries, as in ";@;;", must not
// be taken for the current folder. The last rows check that quotes around an entry, forward
// slashes and a closing slash do not hide an absolute folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, BareProgramName,
    testing::Values(SearchCase{.name = "the_systems_own_path", .path = "@", .found = false},
                    SearchCase{.name = "dot", .path = "@;.", .found = false},
                    SearchCase{.name = "empty_entries", .path = ";@;;", .found = false},
                    SearchCase{.name = "relative", .path = "Tools;@", .found = false},
                    SearchCase{.name = "dot_relative", .path = ".\\Tools", .found = false},
                    SearchCase{.name = "absolute", .path = "@;$\\Tools", .found = true},
                    SearchCase{.name = "absolute_quoted", .path = "\"$\\Tools\"", .found = true},
                    SearchCase{
                        .name = "absolute_with_a_slash", .path = "$/Tools/", .found = true}));

// A wrapper batch file on line 1, which keeps what it is given, in
// "received.txt" in its current folder.
class BatchFileOnLineOne : public testing::Test {
protected:
    void SetUp() override {
        // The third name puts "&", a space and parentheses, which cmd.exe treats specially, into
        // the batch file's own folder. A bare name such as "open.bat" has an empty parent path,
        // which is no folder to create, so "." is used for it.
        for (const char* name : {"open.bat", "OPEN.CMD", "a & b (1)\\open.bat"}) {
            fs::create_directories(fs::path(name).parent_path().empty()
                                       ? fs::path(".")
                                       : fs::path(name).parent_path());
            // The text is written to "received.part" and then renamed, so once "received.txt" can
            // be seen it is complete. No blank stands before the first ">", because echo would
            // write it out as well and the exact comparison would fail.
            WriteBytes(name,
                       "@echo %*> received.part\r\n@move received.part received.txt > nul\r\n");
        }
    }

    // What the batch file received, once it has run; nothing if it never
    // did within ten seconds.
    std::optional<std::string> Received() {
        // The same wait as in RecordOnceRun, 200 times 50 ms, but running out of time is returned
        // as an empty optional, so the caller can tell it from text that was received.
        for (int waited = 0; waited < 200 && !fs::exists("received.txt"); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!fs::exists("received.txt")) {
            return std::nullopt;
        }
        std::string received = ReadBytes("received.txt");
        // echo ends its line with a carriage return and a line feed. Both are taken off the end;
        // blanks and anything further in stay.
        while (!received.empty() && (received.back() == '\n' || received.back() == '\r')) {
            received.pop_back();
        }
        return received;
    }

    TemporaryFolder folder;
};

// Serves both batch file suites: rows that start leave refusal empty, rows that are refused leave
// received empty.
struct BatchCase {
    std::string name;
    std::string line; // "$" stands for the test's folder
    std::string archive;
    // %* holds the raw text, so the quotes around the path are part of what is expected here,
    // unlike the arguments that the C runtime has split.
    std::string received; // as the batch file's %* holds it
    std::string refusal;  // why it is not started, when it is not
};

void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

// The base fixture is already a testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class SafeBatchFile : public BatchFileOnLineOne, public testing::WithParamInterface<BatchCase> {};

// cmd.exe takes a path in quotes as it stands when the path holds no "%",
// "!", quote or line break: the batch file gets it exactly, and nothing in
// it runs as a command.
TEST_P(SafeBatchFile, StartsAndGetsTheArchivesPathExactly) {
    const BatchCase& c = GetParam();
    const ProgramStart start = LaunchProgramLine(InFolder(c.line, folder.Path()), c.archive);
    ASSERT_EQ(start.outcome, Outcome::Started) << start.problem;
    // An empty optional equals no string, so a batch file that never ran fails here.
    EXPECT_EQ(Received(), c.received) << "as the batch file got it (nothing: it did not run "
                                         "within ten seconds)";
    EXPECT_FALSE(fs::exists("INJECTED")) << "the archive's name ran as a command";
}

// Without quotes, cmd.exe would split x&mkdir INJECTED&.zip at each "&" and run mkdir as a
// command. "c:\zips\" keeps a single backslash before its closing quote, because cmd.exe does not
// read a backslash as an escape the way the C runtime does. Windows drops dots and blanks at the
// end of a file name, so "open.bat. " is still open.bat and must be treated as a batch file.
// "OPEN.CMD" does the same for the other ending and for capitals.
INSTANTIATE_TEST_SUITE_P(Paths, SafeBatchFile,
                         testing::Values(BatchCase{.name = "spaces",
                                                   .line = "$\\open.bat",
                                                   .archive = "c:\\zips\\tax papers.zip",
                                                   .received = "\"c:\\zips\\tax papers.zip\"",
                                                   .refusal = {}},
                                         BatchCase{.name = "commands_of_cmd",
                                                   .line = "$\\OPEN.CMD",
                                                   .archive = "x&mkdir INJECTED&.zip",
                                                   .received = "\"x&mkdir INJECTED&.zip\"",
                                                   .refusal = {}},
                                         BatchCase{.name = "what_else_cmd_reads",
                                                   .line = "$\\open.bat. ",
                                                   .archive = "a ^ b (c) ; d ' e | f > g.zip",
                                                   .received = "\"a ^ b (c) ; d ' e | f > g.zip\"",
                                                   .refusal = {}},
                                         BatchCase{.name = "a_trailing_backslash",
                                                   .line = "$\\open.bat",
                                                   .archive = "c:\\zips\\",
                                                   .received = "\"c:\\zips\\\"",
                                                   .refusal = {}},
                                         BatchCase{.name = "options_of_its_own",
                                                   .line = "\"$\\open.bat\" /x",
                                                   .archive = "-r.zip",
                                                   .received = "/x \".\\-r.zip\"",
                                                   .refusal = {}},
                                         BatchCase{.name = "a_folder_cmd_would_read",
                                                   .line = "$\\a & b (1)\\open.bat",
                                                   .archive = "tax.zip",
                                                   .received = "\"tax.zip\"",
                                                   .refusal = {}}));

class UnsafeBatchFile : public BatchFileOnLineOne, public testing::WithParamInterface<BatchCase> {};

// What cmd.exe reads even inside quotes cannot be passed to it safely: such
// a start is refused, and nothing runs.
TEST_P(UnsafeBatchFile, IsRefusedAndNothingRuns) {
    const BatchCase& c = GetParam();
    const ProgramStart start = LaunchProgramLine(InFolder(c.line, folder.Path()), c.archive);
    EXPECT_EQ(start.outcome, Outcome::NotStarted);
    EXPECT_EQ(start.problem, c.refusal);
    EXPECT_FALSE(fs::exists("received.txt")) << "the batch file ran"; // nothing was started
}

// Two texts, so that the user learns which path is at fault: the archive's or the batch file's
// own.
constexpr auto ArchivePathRefused =
    "This archive's path cannot be passed to the batch file: cmd.exe, which runs it, would read a "
    "part of the path as commands of its own";
constexpr auto BatchFilePathRefused =
    "The batch file's own path cannot be passed to cmd.exe, which runs it: cmd.exe would read a "
    "part of the path as commands of its own";

// Quotes do not stop cmd.exe from replacing %PATH%, and a single "%" is refused as well. "!"
// counts because cmd.exe expands it when delayed expansion is on. A quote in the name closes the
// one put before it: in "x" & mkdir INJECTED & ".zip" the "&" lies outside any quotes. A line
// break ends the command. SetUp makes no folder "100%", so that row also requires the batch file's
// path to be refused before anyone finds the file missing.
INSTANTIATE_TEST_SUITE_P(Paths, UnsafeBatchFile,
                         testing::Values(BatchCase{.name = "a_variable",
                                                   .line = "$\\open.bat",
                                                   .archive = "100%PATH%.zip",
                                                   .received = {},
                                                   .refusal = ArchivePathRefused},
                                         BatchCase{.name = "a_percent_sign",
                                                   .line = "$\\open.bat",
                                                   .archive = "50%.zip",
                                                   .received = {},
                                                   .refusal = ArchivePathRefused},
                                         BatchCase{.name = "an_exclamation_mark",
                                                   .line = "$\\open.bat",
                                                   .archive = "wow!.zip",
                                                   .received = {},
                                                   .refusal = ArchivePathRefused},
                                         BatchCase{.name = "a_quote",
                                                   .line = "$\\open.bat",
                                                   .archive = "x\" & mkdir INJECTED & \".zip",
                                                   .received = {},
                                                   .refusal = ArchivePathRefused},
                                         BatchCase{.name = "a_percent_sign_in_its_own_folder",
                                                   .line = "$\\100%\\open.bat",
                                                   .archive = "tax.zip",
                                                   .received = {},
                                                   .refusal = BatchFilePathRefused},
                                         BatchCase{.name = "a_line_break",
                                                   .line = "$\\open.bat",
                                                   .archive = "x\r\nmkdir INJECTED",
                                                   .received = {},
                                                   .refusal = ArchivePathRefused}));

// A program registered for ZIP files under a class of the test's own, and
// taken away again. The ".zip" key itself may hold values of the system's,
// which stay.
void RegisterForZip(const std::string& command) {
    // RegSetValueA writes a key's default value and makes the key if needed; it works out the
    // length itself, so the 0 is ignored. The default value of ".zip" names a class, and that
    // class's shell\open\command holds the command line, so both are needed before the shell can
    // find the program. Without the right to write here, the test ends at these checks.
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".zip", REG_SZ, "TarnwellTest.Zip", 0),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "TarnwellTest.Zip\\shell\\open\\command", REG_SZ,
                           command.c_str(), 0),
              ERROR_SUCCESS);
}

void UnregisterForZip() {
    HKEY zip = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ".zip", 0, KEY_SET_VALUE, &zip) == ERROR_SUCCESS) {
        // A null name means the default value, the one RegisterForZip wrote. Results are not
        // checked, so this may also run when nothing was registered, as it does after some
        // ZipFallback rows.
        RegDeleteValueA(zip, nullptr);
        RegCloseKey(zip);
    }
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "TarnwellTest.Zip");
}

// A program of the test's own registered for ZIP files, for as long as the
// test lasts.
class ZipProgram : public testing::Test {
protected:
    // The command has the form "program" "%1". The shell puts the file's path in place of %1, and
    // the quotes around it keep a path with spaces one argument.
    void SetUp() override { RegisterForZip("\"" + StandIn().string() + "\" \"%1\""); }
    void TearDown() override { UnregisterForZip(); }

    TemporaryFolder folder;
};

class OpenedAsZip : public ZipProgram, public testing::WithParamInterface<const char*> {};

// Whatever its name ends with, the entry reaches the program for ZIP files,
// as one argument, as it stands; it never runs itself.
TEST_P(OpenedAsZip, ReachesTheZipProgramAndNeverRunsItself) {
    // A program and a batch file that would leave their mark if they ran.
    const std::string archive = (folder.Path() / GetParam()).string();
    // "setup.exe" is a copy of the recorder and would write "command line.txt" if it ran; the
    // other names get a batch script that would write "ran.txt".
    if (fs::path(archive).extension() == ".exe") {
        fs::copy_file(StandIn(), archive);
    } else {
        WriteBytes(archive, "@echo ran> ran.txt\r\n");
    }

    // The entry is given by its bare name, yet the program is expected to receive the full path.
    // That also keeps "-r.zip" from reaching it as an option.
    const ProgramStart start = OpenInZipApplication(GetParam());
    ASSERT_EQ(start.outcome, Outcome::Started) << start.problem;

    // The first word tells who wrote the record: had "setup.exe" run itself, its own path would
    // stand there and not the registered program's.
    EXPECT_EQ(RecordOnceRun().arguments, (Words{StandIn().string(), archive}));
    EXPECT_FALSE(fs::exists("ran.txt")) << "the entry ran as a program";
}

// Names with "%" must not be decoded or expanded: read as a URL, "Report%202019.zip" would turn
// into "Report 2019.zip", another file.
INSTANTIATE_TEST_SUITE_P(Names, OpenedAsZip,
                         testing::Values("plain.zip", "tax papers.zip", "100%PATH%.zip", "50%.zip",
                                         "Report%202019.zip", "setup.exe", "x.zip.bat", "-r.zip"));

// Registers nothing itself, so these tests hold on a machine where no program is set up for ZIP
// files.
class NoZipProgram : public testing::TestWithParam<const char*> {
protected:
    TemporaryFolder folder;
};

// With nothing registered for ZIP files, the entry is still never run.
TEST_P(NoZipProgram, IsSaidPlainlyAndTheEntryIsNotRun) {
    if (fs::path(GetParam()).extension() == ".exe") {
        fs::copy_file(StandIn(), GetParam());
    } else {
        WriteBytes(GetParam(), "@echo ran> ran.txt\r\n");
    }
    // Made after the files are in place and just before the call, so that the count covers this
    // call alone.
    const StartedProcesses started;
    const ProgramStart start = OpenInZipApplication(GetParam());
    EXPECT_EQ(start.outcome, Outcome::NotFound);
    EXPECT_EQ(start.problem, "No program is registered for ZIP files");
    // Comes before the two checks below, because it waits for any started program to end and so to
    // have left its mark.
    ExpectNoneStarted(started);
    EXPECT_FALSE(fs::exists("ran.txt")) << "the batch file ran";
    EXPECT_FALSE(fs::exists("command line.txt")) << "the program ran";
}

INSTANTIATE_TEST_SUITE_P(Names, NoZipProgram, testing::Values("a.zip", "setup.exe", "x.zip.bat"));

struct ZipReason {
    std::string name;
    bool registered;   // a program registered for ZIP files, one that is not there
    DWORD errorBefore; // what an earlier call left as this thread's error
    std::string problem;
};

void PrintTo(const ZipReason& c, std::ostream* out) {
    *out << c.name;
}

class ZipFallback : public testing::TestWithParam<ZipReason> {
protected:
    void TearDown() override { UnregisterForZip(); }

    TemporaryFolder folder;
};

// The reason a ZIP file could not be opened is this call's, the same every
// time for the same row, whatever an earlier call left behind.
TEST_P(ZipFallback, GivesTheSameTrueReasonEveryTime) {
    if (GetParam().registered) {
        // "gone.exe" is never made, so the registration is complete but leads to a missing
        // program.
        RegisterForZip("\"" + (folder.Path() / "gone.exe").string() + "\" \"%1\"");
    }
    // The archive itself has to exist, or "not found" could be about it and not about the program.
    WriteBytes("a.zip", "PK");
    for (int time = 1; time <= 2; ++time) {
        // Set again in each round, because the call before may have changed the thread's error.
        // The second round also shows whether the first left something behind that alters the
        // answer.
        SetLastError(GetParam().errorBefore);
        const ProgramStart start = OpenInZipApplication("a.zip");
        EXPECT_EQ(start.outcome, Outcome::NotFound) << "time " << time;
        EXPECT_EQ(start.problem, GetParam().problem) << "time " << time;
    }
}

// The errors left beforehand point to the wrong reason: "file not found" where nothing is
// registered, "no association" where a program is. Code that read a stale error would give the
// other message and fail the row.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ZipFallback,
    testing::Values(ZipReason{.name = "none_registered",
                              .registered = false,
                              .errorBefore = ERROR_SUCCESS,
                              .problem = "No program is registered for ZIP files"},
                    ZipReason{.name = "none_registered_after_a_missing_file",
                              .registered = false,
                              .errorBefore = ERROR_FILE_NOT_FOUND,
                              .problem = "No program is registered for ZIP files"},
                    ZipReason{.name = "none_registered_after_a_missing_folder",
                              .registered = false,
                              .errorBefore = ERROR_PATH_NOT_FOUND,
                              .problem = "No program is registered for ZIP files"},
                    ZipReason{.name = "registered_and_missing",
                              .registered = true,
                              .errorBefore = ERROR_SUCCESS,
                              .problem = "The program registered for ZIP files is missing"},
                    ZipReason{.name = "registered_and_missing_after_no_association",
                              .registered = true,
                              .errorBefore = ERROR_NO_ASSOCIATION,
                              .problem = "The program registered for ZIP files is missing"}));

// Folders nested below the test's folder until the path is longer than 260
// characters; made, and taken away, in the "\\?\" form that takes them.
class LongPath : public ZipProgram {
protected:
    void SetUp() override {
        // Comes first because the loop builds on the temporary folder, and the ZIP program must be
        // registered for the tests that open an archive.
        ZipProgram::SetUp();
        std::string path = folder.Path().string();
        // Each round adds 61 characters, a backslash and 60 letters, which stays below the usual
        // limit of 255 for one name. From a folder path of 40 characters the lengths are 101, 162,
        // 223, 284 and 345, so five folders are made, "a…" to "e…".
        for (char part = 'a'; path.size() <= 300; ++part) {
            path += "\\" + std::string(60, part);
            made.push_back(path);
            // CreateDirectoryW makes one level and needs the parent to exist, so every step is
            // created before the next is added.
            ASSERT_TRUE(CreateDirectoryW(Long(path).c_str(), nullptr));
        }
    }
    void TearDown() override {
        // RemoveDirectoryW takes empty folders only, so the files go first and then the folders
        // from the deepest up, in the reverse of the order they were made.
        for (const std::string& file : files) {
            DeleteFileW(Long(file).c_str());
        }
        for (auto at = made.rbegin(); at != made.rend(); ++at) {
            RemoveDirectoryW(Long(*at).c_str());
        }
        ZipProgram::TearDown();
    }
    // The "\\?\" prefix makes Windows take the path as it stands, so it has to be absolute and
    // written with backslashes. Each character is widened by itself, which suits the plain ASCII
    // names used here.
    static std::wstring Long(const std::string& path) {
        return L"\\\\?\\" + std::wstring(path.begin(), path.end());
    }
    // Makes no file: it notes a path in the deepest folder for TearDown to delete, and the caller
    // creates it.
    std::string Place(const std::string& name) {
        files.push_back(made.back() + "\\" + name);
        return files.back();
    }
    std::string PlaceArchive() {
        std::string archive = Place("tax papers.zip");
        // Opened without sharing, so nobody else can open the archive until CloseHandle below.
        // CREATE_NEW fails if the file is already there.
        HANDLE file = CreateFileW(Long(archive).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // Four bytes, the signature that starts a ZIP entry. The tests count on exactly these: one
        // checks the length, another reads them back.
        WriteFile(file, "PK\x03\x04", 4, &written, nullptr);
        CloseHandle(file);
        return archive;
    }

    std::vector<std::string> made;
    std::vector<std::string> files;
};

TEST_F(LongPath, AnArchiveThereIsFound) {
    const std::string archive = PlaceArchive();

    // The path is passed without the "\\?\" prefix, so the file system has to cope with its length
    // by itself.
    const FileCheck check = CreateFileSystem()->Check(archive);
    EXPECT_EQ(check.kind, FileCheck::Kind::File) << check.problem;
    EXPECT_EQ(check.length, 4u);
    EXPECT_TRUE(check.readable);
}

// Wine 8 reads the name of the program it starts back into 260 characters,
// so there a program with a longer name starts only by chance.
TEST_F(LongPath, AProgramThereStartsWithTheArchive) {
    if (UnderWine()) {
        GTEST_SKIP() << "Wine cannot start a program whose name is longer than 260 characters";
    }
    const std::string archive = PlaceArchive();
    const std::string program = Place("zip.exe");
    ASSERT_TRUE(CopyFileW(StandIn().wstring().c_str(), Long(program).c_str(), TRUE));

    const ProgramStart start = LaunchProgramLine(program, archive);
    ASSERT_EQ(start.outcome, Outcome::Started) << start.problem;
    const Words arguments = RecordOnceRun().arguments;
    // Checked before arguments[1] is read. The program's own name is not compared, because it may
    // be given in its short form.
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1], archive);
}

// What the start above is given, which Wine cannot start: the program by its
// short name, first on the command line, and no long name for CreateProcess.
TEST_F(LongPath, AProgramThereIsGivenByItsShortName) {
    const std::string archive = PlaceArchive();
    const std::string program = Place("zip.exe");
    ASSERT_TRUE(CopyFileW(StandIn().wstring().c_str(), Long(program).c_str(), TRUE));

    // Builds the command without starting anything, so this can be checked where the start itself
    // cannot.
    const ProgramCommand command = CommandFor(program, archive);
    ASSERT_FALSE(command.refused) << command.refused->problem;
    EXPECT_TRUE(command.application.empty()) << "the long name went to CreateProcess";
    const std::wstring& line = command.commandLine;
    ASSERT_TRUE(line.starts_with(L"\"")) << "the program is not the first word";
    // The text between the first two quotes. For "ab" the closing quote is at index 3, so the
    // length is 3 - 1 = 2. Getting a short name at all needs a volume that keeps them.
    const std::wstring shortName = line.substr(1, line.find(L'"', 1) - 1);
    EXPECT_LT(shortName.size(), MAX_PATH);
    // Asks whether both names lead to the same file, since the texts differ.
    EXPECT_TRUE(fs::equivalent(fs::path(Long(program)), fs::path(shortName)));
    // The 2 skips the quotes around the short name, so the rest starts at the blank. The archive
    // keeps its full long path here; only the program's name is shortened.
    EXPECT_EQ(line.substr(shortName.size() + 2),
              L" \"" + std::wstring(archive.begin(), archive.end()) + L"\"")
        << "the archive's path is not the one argument after it";
}

// The shell's open takes no long path, so the program for ZIP files gets the
// short name of the same file.
TEST_F(LongPath, TheZipProgramGetsTheShortNameOfTheSameFile) {
    const std::string archive = PlaceArchive();

    const ProgramStart start = OpenInZipApplication(archive);
    ASSERT_EQ(start.outcome, Outcome::Started) << start.problem;

    const Words arguments = RecordOnceRun().arguments;
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_LT(arguments[1].size(), MAX_PATH);
    // Opening the file by the name received shows that the name works as it is, without a prefix.
    EXPECT_EQ(ReadBytes(arguments[1]), "PK\x03\x04") << arguments[1];
    EXPECT_TRUE(fs::equivalent(fs::path(Long(archive)), fs::path(arguments[1])));
}

} // namespace
