#include "catalogue/zip_log_format.h"
#include "launch/line_one_record.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/form1_probe.h"
#include "tests/support/form_in_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;
using Launch = ScriptedRuntime::Launch;

// Load puts this in place of the catalogue once the form has read it. Its text and its entry
// differ from what the tests load, so a save of the form's entries would show up in a comparison
// of bytes.
const std::string Untouched =
    HandEdited(ZipLogText("not rewritten since start-up", {{"Untouched", "untouched.zip"}}));
// One text serves for a path that is absent, empty, a folder, a file of no bytes or a name with a
// zero byte in it; the table of paths below expects it for each of these.
const std::string Missing = "File doesn't exist!";

// The archives lying about in the folder.
void MakeArchives() {
    // Four bytes are enough for a present archive, as the runtime only records the launch. What
    // counts is that the file is not empty: "empty.zip" below has no bytes and is reported as
    // missing.
    WriteBytes("archive.zip", "PK\x03\x04");
    // The name ends in a space, and no file has the same name without it. A path trimmed at its
    // end would therefore miss the file, which is what the case "trailing_spaces_stay" relies on.
    WriteBytes("trailing space.zip ", "PK\x03\x04");
    fs::create_directory("old letters");
    WriteBytes("old letters/backup 2019.zip", "PK\x03\x04");
    WriteBytes("empty.zip", "");
    // A folder named like an archive, so that a check for mere existence would pass it and fail
    // the case "a_folder".
    fs::create_directory("folder.zip");
}

// One stored path and what a double-click must make of it. An empty launched means that no program
// may be started, which is not the same as a start with an empty argument.
struct OpenCase {
    std::string name;
    std::string storedPath;
    std::string pathAfter;
    std::optional<std::string> launched; // the argument the archive program gets
    std::vector<std::string> messages;
};

// GoogleTest finds this by the type of its argument and prints the name for a failing case, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

// A test calls Load, clicks, and ends with ExpectNothingWrittenOrCreated, which compares against
// the state that Load left behind.
class Opening : public testing::Test, protected FormInFolder {
protected:
    // The order matters: the form reads the real entries first, then the marker text replaces them
    // on disk, and the listing is taken last. From there on the form works from what it holds in
    // memory, and a later write to the catalogue can be seen.
    void Load(const Entries& entries) {
        MakeArchives();
        WriteBytes("ziplog.ini", ZipLogText("ark", entries));
        form.Form_Load();
        WriteBytes("ziplog.ini", Untouched);
        // Taken after the last write, so that the archives and "ziplog.ini" are part of it and a
        // file added by the click makes a difference.
        listing = FolderListing(".");
    }
    // Holds only after Load: before it, listing is empty and the catalogue is not the marker text.
    // The content of "empty.zip" is read as well, because a listing need not tell that a file was
    // opened for writing and filled.
    void ExpectNothingWrittenOrCreated() {
        EXPECT_EQ(ReadBytes("ziplog.ini"), Untouched);
        EXPECT_EQ(FolderListing("."), listing);
        EXPECT_EQ(ReadBytes("empty.zip"), "");
    }

    std::string listing;
};

class OpenPath : public Opening, public testing::WithParamInterface<OpenCase> {};

// The first entry names a present archive and the second is the one clicked. A click that took the
// wrong row would launch "archive.zip" in the cases that expect nothing to start, such as
// "no_such_file".
TEST_P(OpenPath, TrimsLeadingSpacesThenOpensAPresentArchiveOrSaysItIsMissing) {
    const OpenCase& c = GetParam();
    Load({{"Other", "archive.zip"}, {"Chosen", c.storedPath}});
    runtime.selectedRow = 1;
    form.List1_DblClick();

    // The trimmed path is put back into the entry in memory, whether or not the archive exists: "
    // missing.zip" becomes "missing.zip" and is then reported as missing. The file on disk keeps
    // its bytes, as the last check shows.
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[1].ZipPath, c.pathAfter);
    std::vector<Launch> launches;
    // Without a launched value the expected list stays empty, so the comparison below also proves
    // that nothing was started.
    if (c.launched) {
        launches.push_back({"ark", *c.launched});
    }
    EXPECT_EQ(runtime.launches, launches);
    EXPECT_EQ(runtime.messages, c.messages);
    EXPECT_EQ(runtime.selectedRow, 1);
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"Other", "Chosen"}));
    ExpectNothingWrittenOrCreated();
}

// Only leading spaces go: "  archive.zip" is found, while a leading tab stays part of the name and
// finds nothing. The path with a zero byte needs its length of 16 (11 for "archive.zip", 1 for the
// zero, 4 for ".txt"), or the string would end at the zero. A lookup that stopped there would find
// the present "archive.zip", so the case shows that the whole name is judged.
INSTANTIATE_TEST_SUITE_P(Paths, OpenPath,
                         testing::Values(OpenCase{.name = "present",
                                                  .storedPath = "archive.zip",
                                                  .pathAfter = "archive.zip",
                                                  .launched = "archive.zip",
                                                  .messages = {}},
                                         OpenCase{.name = "leading_spaces_go",
                                                  .storedPath = "  archive.zip",
                                                  .pathAfter = "archive.zip",
                                                  .launched = "archive.zip",
                                                  .messages = {}},
                                         OpenCase{.name = "spaces_inside_stay_unquoted",
                                                  .storedPath = "  old letters/backup 2019.zip",
                                                  .pathAfter = "old letters/backup 2019.zip",
                                                  .launched = "old letters/backup 2019.zip",
                                                  .messages = {}},
                                         OpenCase{.name = "trailing_spaces_stay",
                                                  .storedPath = " trailing space.zip ",
                                                  .pathAfter = "trailing space.zip ",
                                                  .launched = "trailing space.zip ",
                                                  .messages = {}},
                                         OpenCase{.name = "a_leading_tab_stays",
                                                  .storedPath = "\tarchive.zip",
                                                  .pathAfter = "\tarchive.zip",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}},
                                         OpenCase{.name = "no_such_file",
                                                  .storedPath = "  missing.zip",
                                                  .pathAfter = "missing.zip",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}},
                                         OpenCase{.name = "through_a_missing_folder",
                                                  .storedPath = "nowhere/archive.zip",
                                                  .pathAfter = "nowhere/archive.zip",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}},
                                         OpenCase{.name = "an_empty_file",
                                                  .storedPath = "empty.zip",
                                                  .pathAfter = "empty.zip",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}},
                                         OpenCase{.name = "a_folder",
                                                  .storedPath = "folder.zip",
                                                  .pathAfter = "folder.zip",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}},
                                         OpenCase{
                                             .name = "a_zero_byte_after_a_present_name",
                                             .storedPath = std::string("archive.zip\0.txt", 16),
                                             .pathAfter = std::string("archive.zip\0.txt", 16),
                                             .launched = std::nullopt,
                                             .messages = {Missing}},
                                         OpenCase{.name = "an_empty_path",
                                                  .storedPath = "",
                                                  .pathAfter = "",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}},
                                         OpenCase{.name = "only_spaces_are_stored_back_empty",
                                                  .storedPath = "    ",
                                                  .pathAfter = "",
                                                  .launched = std::nullopt,
                                                  .messages = {Missing}}));

// The stored path keeps its two leading spaces here, which shows that the click stops before the
// trimming and not merely before the launch.
TEST_F(Opening, NoSelectedRowDoesNothing) {
    Load({{"A", "  archive.zip"}});
    form.List1_DblClick();
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[0].ZipPath, "  archive.zip");
    EXPECT_TRUE(runtime.launches.empty());
    EXPECT_TRUE(runtime.messages.empty());
    ExpectNothingWrittenOrCreated();
}

// Once the second row is deleted, row 1 shows C, which was loaded third. Going by the old position
// would reach B, whose file is empty and would give a message instead of the launch of
// "archive.zip".
TEST_F(Opening, AfterADeleteTheRowOpensTheEntryItShows) {
    Load({{"A", "missing.zip"}, {"B", "empty.zip"}, {"C", "archive.zip"}});
    runtime.selectedRow = 1;
    form.Command2_Click();
    runtime.selectedRow = 1;
    form.List1_DblClick();
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{{"ark", "archive.zip"}}));
}

using Outcome = ProgramStart::Outcome;

// The two ProgramStart values are results handed to the runtime, not results of real starts. With
// zipProgramAsked false, a call to the desktop's program counts as a failure even if it would have
// worked.
struct FallbackCase {
    std::string name;
    ProgramStart program;    // what starting line 1's program gave
    ProgramStart zipProgram; // what the desktop's program for ZIP files gave
    bool zipProgramAsked;
    std::vector<std::string> messages;
};

void PrintTo(const FallbackCase& c, std::ostream* out) {
    *out << c.name;
}

// The second member is the reason put into the message; it has no full stop, since the form adds
// one. The outcome decides whether a working fallback is silent: NotFound says nothing, NotStarted
// is told.
const ProgramStart Started{Outcome::Started, {}};
const ProgramStart NoSuchFile{Outcome::NotFound, "No file has that name"};
const ProgramStart BatchFile{Outcome::NotStarted, "It is a batch file"};
const ProgramStart NoZipProgram{Outcome::NotFound, "No program is set to open ZIP files"};
// Ends both kinds of message, the one for a fallback that worked and the one for two failures, so
// a change of wording in the form has to be made here too.
const std::string WhatToDo =
    "\n\nPut the path of your archive program on the first line of \"ziplog.ini\" while "
    "Tarnwell is closed.";

class Fallback : public Opening, public testing::WithParamInterface<FallbackCase> {};

// Line 1 is tried first with the archive's path as it stands; the desktop's
// program for ZIP files only when that did not start, and one message at most.
TEST_P(Fallback, TheDesktopsZipProgramServesWhenLineOnesDoesNotAndOneMessageSaysWhy) {
    const FallbackCase& c = GetParam();
    Load({{"A", " archive.zip"}});
    runtime.programStart = c.program;
    runtime.zipProgramStart = c.zipProgram;
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{{"ark", "archive.zip"}}));
    EXPECT_EQ(runtime.zipOpens, c.zipProgramAsked ? std::vector<std::string>{"archive.zip"}
                                                  : std::vector<std::string>{});
    EXPECT_EQ(runtime.messages, c.messages);
    EXPECT_TRUE(runtime.webOpens.empty());
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[0].ZipPath, "archive.zip");
    ExpectNothingWrittenOrCreated();
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Fallback,
    testing::Values(
        FallbackCase{.name = "line_one_starts",
                     .program = Started,
                     .zipProgram = Started,
                     .zipProgramAsked = false,
                     .messages = {}},
        FallbackCase{.name = "line_one_names_nothing_quietly_falls_back",
                     .program = NoSuchFile,
                     .zipProgram = Started,
                     .zipProgramAsked = true,
                     .messages = {}},
        FallbackCase{
            .name = "one_that_is_there_but_does_not_start_is_told_once_the_archive_is_open",
            .program = BatchFile,
            .zipProgram = Started,
            .zipProgramAsked = true,
            .messages = {"The archive program was not started:\n\"ark\"\nIt is a batch file.\n"
                         "The archive was opened with the desktop's program for ZIP files "
                         "instead." +
                         WhatToDo}},
        FallbackCase{
            .name = "neither_starts",
            .program = NoSuchFile,
            .zipProgram = NoZipProgram,
            .zipProgramAsked = true,
            .messages = {"The archive program could not be started:\n\"ark\"\nNo file has that "
                         "name.\nNo program is set to open ZIP files." +
                         WhatToDo}},
        FallbackCase{
            .name = "one_that_does_not_start_and_no_zip_program",
            .program = BatchFile,
            .zipProgram = NoZipProgram,
            .zipProgramAsked = true,
            .messages = {"The archive program could not be started:\n\"ark\"\nIt is a batch "
                         "file.\nNo program is set to open ZIP files." +
                         WhatToDo}}));

// Line 1 reaches the desktop as written, quotes and options included: how it
// names a program is the desktop's matter.
TEST_F(Opening, LineOneGoesToTheDesktopAsWrittenAndTheFileKeepsIt) {
    // Load is not used here, as it would replace the catalogue by the marker text, and the last
    // check needs the bytes that the form read.
    MakeArchives();
    // The quotes, the option and the space at the end are all part of the value. The launch must
    // carry them unchanged, so neither splitting nor trimming may happen on the way.
    const std::string line = "\"C:\\Program Files\\7-Zip\\7zFM.exe\" -x ";
    const std::string log = ZipLogText(line, {{"A", "archive.zip"}});
    WriteBytes("ziplog.ini", log);
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{{line, "archive.zip"}}));
    EXPECT_EQ(ReadBytes("ziplog.ini"), log);
}

// The system would read the line only up to its zero byte, another program
// than the one shown: none is started, the line stays in the file, and the
// archive opens as when line 1 cannot start.
TEST_F(Opening, ALineOneHoldingAZeroByteStartsNothingAndStaysInTheFile) {
    MakeArchives();
    // The length is given because the string would otherwise end at the zero byte: 3 for "ark", 1
    // for the zero and 15 for " --run-anything" make 19.
    const std::string line("ark\0 --run-anything", 19);
    const std::string log = ZipLogText(line, {{"A", "archive.zip"}});
    WriteBytes("ziplog.ini", log);
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "a program was started";
    EXPECT_EQ(runtime.zipOpens, std::vector<std::string>{"archive.zip"});
    ASSERT_EQ(runtime.messages.size(), 1u);
    // Matching starts after the line that names the program, so this test does not fix how a zero
    // byte is shown there. It does fix that the reason comes before the news that the fallback
    // worked.
    EXPECT_THAT(runtime.messages[0],
                testing::HasSubstr("\nIt holds a zero byte (NUL), which no program's name can "
                                   "hold.\nThe archive was opened with the desktop's program"));
    EXPECT_EQ(ReadBytes("ziplog.ini"), log);
}

// The program goes into the catalogue as raw bytes; shown is what the message must hold for it,
// with the quotes and, for a long value, the dots and the full length in bytes.
struct ProgramLine {
    std::string name;
    std::string program;
    std::string shown; // in the message, quoted
};

void PrintTo(const ProgramLine& line, std::ostream* out) {
    *out << line.name;
}

class ProgramThatCannotStart : public Opening, public testing::WithParamInterface<ProgramLine> {};

TEST_P(ProgramThatCannotStart,
       IsNamedInTheMessageWithItsControlCharactersWrittenOutAndCutPastAThousandBytes) {
    MakeArchives();
    WriteBytes("ziplog.ini", ZipLogText(GetParam().program, {{"A", "archive.zip"}}));
    form.Form_Load();
    runtime.programStart = NoSuchFile;
    runtime.zipProgramStart = NoZipProgram;
    runtime.selectedRow = 0;
    form.List1_DblClick();
    // Cutting and writing out concern the message alone: the runtime still gets the value in full,
    // control characters included.
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{{GetParam().program, "archive.zip"}}));
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_EQ(runtime.messages[0], "The archive program could not be started:\n" +
                                       GetParam().shown +
                                       "\nNo file has that name.\nNo program is set to open "
                                       "ZIP files." +
                                       WhatToDo);
}

// part, times over, after start.
std::string Repeated(const std::string& part, int times, std::string whole = {}) {
    for (int i = 0; i < times; ++i) {
        whole += part;
    }
    return whole;
}

// Up to 1000 bytes are shown whole; a longer value is cut and its length added. 600 two-byte
// characters are 1200 bytes, and the cut falls cleanly after 500 of them. With an "x" in front
// there are 1201 bytes, and byte 1000 would be the first half of a character, so the cut moves
// back to 999 bytes: "x" and 499 characters. The literal before "exe.zip" is split because the
// letter e would be read as one more digit of the \xae escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramThatCannotStart,
    testing::Values(ProgramLine{.name = "short", .program = "ark", .shown = "\"ark\""},
                    ProgramLine{.name = "a_trailing_space_shows_inside_the_quotes",
                                .program = "ark ",
                                .shown = "\"ark \""},
                    ProgramLine{.name = "exactly_the_limit",
                                .program = std::string(1000, 'p'),
                                .shown = '"' + std::string(1000, 'p') + '"'},
                    ProgramLine{.name = "the_longest_line",
                                .program = std::string(LongestValue, 'p'),
                                .shown = '"' + std::string(1000, 'p') + "...\" (65536 bytes)"},
                    // 2-byte characters: byte 1000 starts one, byte 1001 does not.
                    ProgramLine{.name = "utf8_cut_between_characters",
                                .program = Repeated("\xc3\xa9", 600),
                                .shown = Repeated("\xc3\xa9", 500, "\"") + "...\" (1200 bytes)"},
                    ProgramLine{.name = "utf8_never_cut_inside_one",
                                .program = Repeated("\xc3\xa9", 600, "x"),
                                .shown = Repeated("\xc3\xa9", 499, "\"x") + "...\" (1201 bytes)"},
                    ProgramLine{.name = "control_characters_written_out",
                                .program = "ark\t\x1b[2J\x7f",
                                .shown = "\"ark\\t\\x1b[2J\\x7f\""},
                    ProgramLine{.name = "line_separators_and_direction_marks_written_out",
                                .program = "ark\xe2\x80\xa8said\xe2\x80\xae"
                                           "exe.zip\xc2\x85",
                                .shown = "\"ark\\u2028said\\u202eexe.zip\\u0085\""}));

// The real files, except that the catalogue read is said to be of these
// writers, as the system would tell of a file someone else made.
class FilesWrittenBy : public FaultyFileSystem {
public:
    // The content and the problem returned come from the real read; only the report on the writers
    // is replaced.
    std::optional<std::string> ReadFromStart(const std::string& name, const TakeBlock& take,
                                             FileWriters* writers) const override {
        // The base call comes first, since whatever it stores in writers is then overwritten by
        // told. The null check is there because a caller may not ask for the writers.
        std::optional<std::string> problem = FaultyFileSystem::ReadFromStart(name, take, writers);
        if (writers != nullptr) {
            *writers = told;
        }
        return problem;
    }

    // Read anew at each call that asks for the writers, so a test can change the owner between two
    // reads of the same file. It has to be set before the read that should see it.
    FileWriters told;
};

// What the user's record holds before the catalogue is read.
enum class Record {
    // The kinds up to AgreedElsewhere test what an agreement is tied to: the pair of catalogue and
    // value. Changing either one, as AgreedToAnother and AgreedElsewhere do, leaves the user
    // without an agreement.
    Fresh,
    AgreedHere,
    AgreedToAnother,
    AgreedElsewhere,
    Foreign,
    Flooded, // the value noted, then pushed out by others
    Damaged,
    // Unusable and Unwritable start from an empty store like Fresh. What sets them apart is a flag
    // that Start gives the runtime, which makes the reading or the writing fail.
    Unusable,
    Unwritable
};

// The table below fills this by position, and answer, asked and started are three bools in a row.
// A new or moved field there would still compile while changing what the cases mean.
struct TrustCase {
    std::string name;
    FileWriters writers;
    Record record;
    bool answer;         // the Yes or No given to a question
    bool asked;          // the first double-click asks, and only it
    bool started;        // line 1 starts, at both double-clicks
    std::string why;     // what the question says of the file or the record
    bool startsNextTime; // at a later start, with the same record and file, without a question
};

void PrintTo(const TrustCase& c, std::ostream* out) {
    *out << c.name;
}

std::string AnotherUsersFile(const std::string& owner) {
    return "\"ziplog.ini\" belongs to \"" + owner +
           "\": what you add, change or delete here is saved in that file, which its owner can "
           "change too.";
}

// True means that the file is the user's own. The third member lists others who can change it;
// when it is not empty, even the user's own file leads to a question.
const FileWriters Own{true, "me", {}, {}};
const FileWriters Anns{false, "ann", {}, {}};
const std::string LineOne = "ark";
const std::string Heading = "# Tarnwell: line 1 values you agreed to, and those read from files "
                            "others could change. Delete a line to forget it.\n";

// Builds its own forms instead of using the fixture's one, because each case needs two starts that
// share nothing but the folder, the files and the store of records.
class LineOneTrust : public testing::TestWithParam<TrustCase>, protected FreshFolder {
protected:
    void SetUp() override {
        MakeArchives();
        WriteBytes("ziplog.ini", ZipLogText(LineOne, {{"A", "archive.zip"}, {"B", "gone.zip"}}));
        files.told = GetParam().writers;
        // An agreement is filed under the full name of the catalogue, so the record must be made
        // with the same name that the form will get from these files.
        const std::string here = files.FullName("ziplog.ini");
        // A reference into the store. The cases that clear the store do away with what it refers
        // to and must not use it afterwards.
        std::string& kept = (*records)[LineOneRecord::Name];
        LineOneRecord record;
        switch (GetParam().record) {
        case Record::Fresh:
            records->clear();
            break;
        case Record::AgreedHere:
            record.Agree(here, LineOne);
            kept = record.Text();
            break;
        case Record::AgreedToAnother:
            record.Agree(here, "ark --old");
            kept = record.Text();
            break;
        case Record::AgreedElsewhere:
            // The same value, agreed to for a different catalogue name, which must not count for
            // this one.
            record.Agree(here + ".elsewhere", LineOne);
            kept = record.Text();
            break;
        case Record::Foreign:
            record.NoteForeign(LineOne);
            kept = record.Text();
            break;
        case Record::Flooded:
            // LineOne is noted first and so is the oldest value when the others arrive.
            record.NoteForeign(LineOne);
            // The number at the end makes the 65 values differ, so that none is taken for a
            // repeat. Together they come to more than 4 million bytes, enough for the record to
            // drop the oldest.
            for (int value = 0; value < 65; ++value) {
                record.NoteForeign(std::string(65000, 'a') + std::to_string(value));
            }
            kept = record.Text();
            break;
        case Record::Damaged:
            // The entry has a catalogue field but no value after it, so the record as a whole
            // counts as damaged.
            kept = Heading + "agreed\tcut short after the catalogue\n";
            break;
        case Record::Unusable:
        case Record::Unwritable:
            records->clear();
            break;
        }
        // A copy of the store, not a second pointer to it, so that it keeps the state from before
        // the first start.
        before = *records;
    }
    // A start of Tarnwell, with two double-clicks on the archive and one on
    // the missing one, answering any question as the case says.
    void Start(ScriptedRuntime& runtime) {
        // The pointer is shared, so what one start records is there for the next, as a file on
        // disk would be.
        runtime.records = records;
        runtime.recordsUnusable = GetParam().record == Record::Unusable;
        runtime.recordsUnwritable = GetParam().record == Record::Unwritable;
        // One answer is enough, since a start may ask at most once.
        runtime.yesOrNoAnswers = {GetParam().answer};
        Form1 form{runtime, files};
        form.Form_Load();
        // The second click on row 0 shows that the answer holds for the rest of the run. Row 1
        // names "gone.zip", which does not exist, and must give the missing message without a
        // question or a launch.
        for (const int row : {0, 0, 1}) {
            runtime.selectedRow = row;
            form.List1_DblClick();
        }
    }

    FilesWrittenBy files;
    std::shared_ptr<ScriptedRuntime::RecordStore> records =
        std::make_shared<ScriptedRuntime::RecordStore>();
    ScriptedRuntime::RecordStore before;
};

// Line 1 starts without a question only when the user agreed to that value
// for this catalogue, or when it comes from the user's own file and was
// never read from another's; anything else asks once, and No opens the
// archive as a line 1 that names nothing does.
TEST_P(LineOneTrust, StartsWhatTheUserAgreedToAndAsksOnceOtherwise) {
    const TrustCase& c = GetParam();
    ScriptedRuntime first;
    Start(first);
    EXPECT_EQ(first.questions.size(), c.asked ? 1u : 0u);
    // The failed count above does not stop the test, so the list is checked before its first
    // element is read.
    if (c.asked && !first.questions.empty()) {
        EXPECT_THAT(first.questions[0],
                    testing::StartsWith("Line 1 of \"" + files.FullName("ziplog.ini") +
                                        "\" names this program, which would start as you:\n\"" +
                                        LineOne + "\"\n" + c.why));
    }
    // Two launches or two fallbacks, one for each click on row 0. A declined question thus opens
    // the archive through the desktop's program both times without asking again.
    if (c.started) {
        EXPECT_EQ(first.launches, (std::vector<Launch>(2, {LineOne, "archive.zip"})));
        EXPECT_TRUE(first.zipOpens.empty());
    } else {
        EXPECT_TRUE(first.launches.empty()) << "line 1 was started";
        EXPECT_EQ(first.zipOpens, std::vector<std::string>(2, "archive.zip"));
    }
    // The click on the missing archive gives the last message. For another user's file the note
    // about its owner comes before it, as it is said at load; a record that cannot be used adds no
    // message, as the question tells of it.
    std::vector<std::string> told{Missing};
    if (!c.writers.ownerIsThisUser) { // said once, at start
        told.insert(told.begin(), AnotherUsersFile(c.writers.owner));
    }
    EXPECT_EQ(first.messages, told);
    // The Yes is used for the run but not saved over the damaged record, which is why this case
    // expects the question again at the next start.
    if (c.record == Record::Damaged) {
        EXPECT_EQ(*records, before) << "a damaged record was written over";
    }

    ScriptedRuntime next;
    Start(next);
    EXPECT_EQ(next.questions.empty(), c.startsNextTime);
    // The second start gets the same answer. A case that asks again still launches twice if the
    // answer is Yes, as with the damaged record, and not at all if it is No: a refusal is not
    // remembered.
    EXPECT_EQ(next.launches.size(), c.startsNextTime || c.answer ? 2u : 0u);
}

// Matched as the start of what follows the quoted program. The other two stop in the middle of a
// sentence, so the rest of their wording is left open.
const std::string Foreign = "The file belongs to ann, so someone other than you could have put it "
                            "there.";
const std::string ReadBefore = "You read it before from a file that someone other than you could "
                               "change";
// Worded as a doubt, because a record that has dropped values can no longer tell whether this one
// was among them. Such a doubt is enough to ask.
const std::string MayBeForgotten = "You read more values from files that someone other than you "
                                   "could change than \"line-1-answers\" keeps, so this may have "
                                   "been one of them";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineOneTrust,
    testing::Values(
        TrustCase{"the_users_own", Own, Record::Fresh, false, false, true, "", true},
        TrustCase{"the_users_own_agreed_to_before", Own, Record::AgreedHere, false, false, true, "",
                  true},
        TrustCase{"another_users_declined", Anns, Record::Fresh, false, true, false, Foreign,
                  false},
        TrustCase{"another_users_agreed_to_now", Anns, Record::Fresh, true, true, true, Foreign,
                  true},
        TrustCase{"another_users_agreed_to_before", Anns, Record::AgreedHere, false, false, true,
                  "", true},
        TrustCase{"another_users_changed_since_agreed_to", Anns, Record::AgreedToAnother, false,
                  true, false, Foreign, false},
        TrustCase{"another_users_agreed_to_in_another_catalogue", Anns, Record::AgreedElsewhere,
                  false, true, false, Foreign, false},
        TrustCase{"the_users_own_read_before_from_another_users", Own, Record::Foreign, false, true,
                  false, ReadBefore, false},
        TrustCase{"the_users_own_read_before_from_another_users_agreed_to", Own, Record::Foreign,
                  true, true, true, ReadBefore, true},
        TrustCase{"the_users_own_after_a_flood_of_values_from_another_users", Own, Record::Flooded,
                  false, true, false, MayBeForgotten, false},
        TrustCase{"the_users_own_after_a_flood_agreed_to", Own, Record::Flooded, true, true, true,
                  MayBeForgotten, true},
        TrustCase{"the_users_own_that_every_user_may_write",
                  {true, "me", {"every user"}, {}},
                  Record::Fresh,
                  false,
                  true,
                  false,
                  "The file belongs to me, and every user can change it, so",
                  false},
        TrustCase{"the_users_own_that_a_group_of_others_may_write",
                  {true, "me", {"the members of the group \"staff\"", "the user \"bob\""}, {}},
                  Record::Fresh,
                  false,
                  true,
                  false,
                  "The file belongs to me, and the members of the group \"staff\" and the user "
                  "\"bob\" can change it, so",
                  false},
        TrustCase{"on_a_disk_that_keeps_no_owners",
                  {false, "no one (its disk keeps no owners)", {"anyone who reaches its disk"}, {}},
                  Record::Fresh,
                  true,
                  true,
                  true,
                  "The file belongs to no one (its disk keeps no owners), and anyone who reaches "
                  "its disk can change it",
                  true},
        TrustCase{"the_users_own_with_a_damaged_record", Own, Record::Damaged, true, true, true,
                  "Your earlier answers, kept in \"line-1-answers\", could not be used (it is "
                  "damaged)",
                  false},
        TrustCase{"the_users_own_with_a_record_that_cannot_be_read", Own, Record::Unusable, true,
                  true, true,
                  "Your earlier answers, kept in \"line-1-answers\", could not be used "
                  "(Permission denied)",
                  false},
        TrustCase{"the_users_own_with_a_record_that_cannot_be_written", Own, Record::Unwritable,
                  true, true, true,
                  "Your earlier answers, kept in \"line-1-answers\", could not be used (No space "
                  "left on device)",
                  false}));

// A value read from another user's file is noted at once, never clicked:
// the user's own file holding it later (a copy, a backup renamed) asks.
TEST_F(Opening, AValueReadFromAnotherUsersFileAsksEvenFromTheUsersOwnLater) {
    // The one thing that passes from the first form to the second.
    auto records = std::make_shared<ScriptedRuntime::RecordStore>();
    MakeArchives();
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}}));
    {
        FilesWrittenBy foreign;
        foreign.told = Anns;
        ScriptedRuntime strangers;
        strangers.records = records;
        Form1 form{strangers, foreign};
        // Loading alone must note the value. No row is clicked, and the form is gone at the end of
        // this block, before the user's own start.
        form.Form_Load();
    }
    // Has to come before Form_Load, so that the fixture's form finds the note that the first one
    // left.
    runtime.records = records;
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0], testing::HasSubstr(ReadBefore));
}

// A value read from another user's file that the record cannot note asks
// from the user's own file too while the window is open, and that is told.
TEST_F(Opening, AValueFromAnotherUsersFileThatCannotBeNotedAsksForTheRun) {
    MakeArchives();
    FilesWrittenBy files;
    files.told = Anns;
    // Set before the load, because that is when the value from another user's file would be noted.
    runtime.recordsUnwritable = true;
    Form1 shared{runtime, files};
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}}));
    shared.Form_Load();
    const std::string notNoted = "Line 1 of \"" + files.FullName("ziplog.ini") +
                                 "\" could not be noted in \"line-1-answers\" (No space left on "
                                 "device):\n\"ark\"\nUntil Tarnwell closes it asks";
    // The first message tells of the file's owner, the second of the failed note. The count is
    // asserted, as the next line reads the second one.
    ASSERT_EQ(runtime.messages.size(), 2u);
    EXPECT_THAT(runtime.messages[1], testing::StartsWith(notNoted));
    // The user's own save of it takes its place.
    files.told = Own;
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}, {"B", "b.zip"}}));
    shared.Form_FileChange();
    runtime.selectedRow = 0;
    shared.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0], testing::HasSubstr(ReadBefore));
    // Still the two from the load: neither the reload nor the click repeats the failed note.
    EXPECT_EQ(runtime.messages.size(), 2u) << "told again";
}

// With no program for ZIP files either, nothing opens, and that is told.
TEST_F(Opening, AnotherUsersCatalogueDeclinedWithNoZipProgramSaysSo) {
    FilesWrittenBy foreign;
    foreign.told = Anns;
    Form1 strangers{runtime, foreign};
    MakeArchives();
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}}));
    strangers.Form_Load();
    runtime.zipProgramStart = NoZipProgram;
    runtime.selectedRow = 0;
    strangers.List1_DblClick();
    // The refusal holds for the second click, so there is one question. The failure to open is
    // told at both clicks, which makes three messages with the one about the owner.
    strangers.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    EXPECT_EQ(runtime.questions.size(), 1u);
    const std::string notOpened =
        "The archive could not be opened: No program is set to open ZIP files.";
    EXPECT_EQ(runtime.messages,
              (std::vector<std::string>{AnotherUsersFile("ann"), notOpened, notOpened}));
}

// Line 1 changed outside while the window is open is taken in, and judged
// again before it starts: from the user's own file it starts, from another
// user's it asks.
class LineOneChangedOutside : public testing::TestWithParam<bool>, protected FreshFolder {};

TEST_P(LineOneChangedOutside, IsTakenInAndJudgedAgain) {
    const bool anothers = GetParam();
    MakeArchives();
    FilesWrittenBy files;
    files.told = Own;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}}));
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    // Changed before Form_FileChange, so that the reload sees the new text and the new owner
    // together.
    files.told = anothers ? Anns : Own;
    WriteBytes("ziplog.ini", ZipLogText("ark --new", {{"A", "archive.zip"}}));
    form.Form_FileChange();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    if (anothers) {
        // The launch of "ark" is from before the change. The quiet start that the old value had
        // earned does not carry over to "ark --new".
        EXPECT_EQ(runtime.launches, (std::vector<Launch>{{"ark", "archive.zip"}}));
        EXPECT_EQ(runtime.questions.size(), 1u);
    } else {
        EXPECT_EQ(runtime.launches,
                  (std::vector<Launch>{{"ark", "archive.zip"}, {"ark --new", "archive.zip"}}));
        EXPECT_TRUE(runtime.questions.empty());
    }
    // The path is answered first and the name second, which gives the entry B with "b.zip".
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click(); // the new line 1 stays
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark --new", {{"A", "archive.zip"}, {"B", "b.zip"}}));
}

INSTANTIATE_TEST_SUITE_P(Files, LineOneChangedOutside, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& anothers) {
                             // Becomes the end of the test's name, where GoogleTest takes letters,
                             // digits and underscores.
                             return anothers.param ? "of_another_user" : "of_the_user";
                         });

// A folder's name can hold line breaks: shown as they are, they would add
// sentences of its own to the question.
TEST(ProgramLineQuestion, ShowsALineBreakInTheFoldersNameWrittenOut) {
    TemporaryFolder folder;
    const std::string name = "Q1\nThe change was saved, and a copy is kept.\nEverything is fine";
    std::error_code refused;
    if (!fs::create_directory(name, refused)) {
        GTEST_SKIP() << "this system's file names cannot hold a line break";
    }
    // From here the full name of "ziplog.ini" runs through the folder with the line breaks in its
    // name.
    fs::current_path(name);
    MakeArchives();
    // The tab checks that the program is written out in the question too, not only the folder.
    WriteBytes("ziplog.ini", ZipLogText("ark\tx", {{"A", "archive.zip"}}));
    FilesWrittenBy files;
    files.told = Anns;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    ASSERT_EQ(runtime.questions.size(), 1u);
    // The doubled backslashes stand for a written-out \n, while the single ones are the question's
    // own line breaks.
    EXPECT_THAT(runtime.questions[0],
                testing::HasSubstr("/Q1\\nThe change was saved, and a copy is kept.\\nEverything "
                                   "is fine/ziplog.ini\" names this program, which would start as "
                                   "you:\n\"ark\\tx\"\n"));
    // The check above finds one written-out place; this one rules out that the raw name appears
    // elsewhere in the question.
    EXPECT_THAT(runtime.questions[0], testing::Not(testing::HasSubstr("\nThe change was saved")));
}

// Another user's file put in place while a prompt is open is merged with
// the change: its owner is said, and its line 1 judged again.
TEST(MergedCatalogue, OfAnotherUserIsSaidAndItsLineOneAsks) {
    TemporaryFolder folder;
    MakeArchives();
    FilesWrittenBy files;
    files.told = Own;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}}));
    form.Form_Load();
    // Runs while the form waits for an answer, after it has loaded the user's own file, so the
    // form meets the new owner and the entry T when it comes to save B.
    runtime.whilePrompting = [&] {
        files.told = Anns;
        WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}, {"T", "t.zip"}}));
    };
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    // The entry put in from outside comes before the one being added, and neither is lost.
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "T", "B"}));
    EXPECT_EQ(runtime.messages, std::vector<std::string>{AnotherUsersFile("ann")});
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    EXPECT_EQ(runtime.questions.size(), 1u);
}

} // namespace
