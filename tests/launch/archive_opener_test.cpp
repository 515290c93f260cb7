#include "catalogue/zip_log_format.h"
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

const std::string Untouched = "not rewritten since start-up";
const std::string Missing = "File doesn't exist!";

// The archives lying about in the folder.
void MakeArchives() {
    WriteBytes("archive.zip", "PK\x03\x04");
    WriteBytes("trailing space.zip ", "PK\x03\x04");
    fs::create_directory("old letters");
    WriteBytes("old letters/backup 2019.zip", "PK\x03\x04");
    WriteBytes("empty.zip", "");
    fs::create_directory("folder.zip");
}

struct OpenCase {
    std::string name;
    std::string storedPath;
    std::string pathAfter;
    std::optional<std::string> launched; // the argument the archive program gets
    std::vector<std::string> messages;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class Opening : public testing::Test, protected FormInFolder {
protected:
    void Load(const Entries& entries) {
        MakeArchives();
        WriteBytes("ziplog.ini", ZipLogText("ark", entries));
        form.Form_Load();
        WriteBytes("ziplog.ini", Untouched);
        listing = FolderListing(".");
    }
    void ExpectNothingWrittenOrCreated() {
        EXPECT_EQ(ReadBytes("ziplog.ini"), Untouched);
        EXPECT_EQ(FolderListing("."), listing);
        EXPECT_EQ(ReadBytes("empty.zip"), "");
    }

    std::string listing;
};

class OpenPath : public Opening, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenPath, TrimsLeadingSpacesThenOpensAPresentArchiveOrSaysItIsMissing) {
    const OpenCase& c = GetParam();
    Load({{"Other", "archive.zip"}, {"Chosen", c.storedPath}});
    runtime.selectedRow = 1;
    form.List1_DblClick();

    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[1].ZipPath, c.pathAfter);
    std::vector<Launch> launches;
    if (c.launched) {
        launches.push_back({"ark", *c.launched});
    }
    EXPECT_EQ(runtime.launches, launches);
    EXPECT_EQ(runtime.messages, c.messages);
    EXPECT_EQ(runtime.selectedRow, 1);
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"Other", "Chosen"}));
    ExpectNothingWrittenOrCreated();
}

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

TEST_F(Opening, NoSelectedRowDoesNothing) {
    Load({{"A", "  archive.zip"}});
    form.List1_DblClick();
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[0].ZipPath, "  archive.zip");
    EXPECT_TRUE(runtime.launches.empty());
    EXPECT_TRUE(runtime.messages.empty());
    ExpectNothingWrittenOrCreated();
}

TEST_F(Opening, AfterADeleteTheRowOpensTheEntryItShows) {
    Load({{"A", "missing.zip"}, {"B", "empty.zip"}, {"C", "archive.zip"}});
    runtime.selectedRow = 1;
    form.Command2_Click();
    runtime.selectedRow = 1;
    form.List1_DblClick();
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{{"ark", "archive.zip"}}));
}

using Outcome = ProgramStart::Outcome;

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

const ProgramStart Started{Outcome::Started, {}};
const ProgramStart NoSuchFile{Outcome::NotFound, "No file has that name"};
const ProgramStart BatchFile{Outcome::NotStarted, "It is a batch file"};
const ProgramStart NoZipProgram{Outcome::NotFound, "No program is set to open ZIP files"};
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
    MakeArchives();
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
    const std::string line("ark\0 --run-anything", 19);
    const std::string log = ZipLogText(line, {{"A", "archive.zip"}});
    WriteBytes("ziplog.ini", log);
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "a program was started";
    EXPECT_EQ(runtime.zipOpens, std::vector<std::string>{"archive.zip"});
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0],
                testing::HasSubstr("\nIt holds a zero byte (NUL), which no program's name can "
                                   "hold.\nThe archive was opened with the desktop's program"));
    EXPECT_EQ(ReadBytes("ziplog.ini"), log);
}

struct ProgramLine {
    std::string name;
    std::string program;
    std::string shown; // in the message
};

void PrintTo(const ProgramLine& line, std::ostream* out) {
    *out << line.name;
}

class ProgramThatCannotStart : public Opening, public testing::WithParamInterface<ProgramLine> {};

TEST_P(ProgramThatCannotStart, IsNamedInTheMessageAtMostAFewHundredCharactersLong) {
    MakeArchives();
    WriteBytes("ziplog.ini", ZipLogText(GetParam().program, {{"A", "archive.zip"}}));
    form.Form_Load();
    runtime.programStart = NoSuchFile;
    runtime.zipProgramStart = NoZipProgram;
    runtime.selectedRow = 0;
    form.List1_DblClick();
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{{GetParam().program, "archive.zip"}}));
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_EQ(runtime.messages[0], "The archive program could not be started:\n\"" +
                                       GetParam().shown +
                                       "\"\nNo file has that name.\nNo program is set to open "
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

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramThatCannotStart,
    testing::Values(ProgramLine{.name = "short", .program = "ark", .shown = "ark"},
                    ProgramLine{.name = "a_trailing_space_shows_inside_the_quotes",
                                .program = "ark ",
                                .shown = "ark "},
                    ProgramLine{.name = "exactly_the_limit",
                                .program = std::string(300, 'p'),
                                .shown = std::string(300, 'p')},
                    ProgramLine{.name = "the_longest_line",
                                .program = std::string(LongestValue, 'p'),
                                .shown = std::string(300, 'p') + "..."},
                    // 2-byte characters: byte 300 starts one, byte 301 does not.
                    ProgramLine{.name = "utf8_cut_between_characters",
                                .program = Repeated("\xc3\xa9", 400),
                                .shown = Repeated("\xc3\xa9", 150) + "..."},
                    ProgramLine{.name = "utf8_never_cut_inside_one",
                                .program = Repeated("\xc3\xa9", 400, "x"),
                                .shown = Repeated("\xc3\xa9", 149, "x") + "..."}));

// The real files, except that the catalogue read is said to be of these
// writers, as the system would tell of a file someone else made.
class FilesWrittenBy : public FaultyFileSystem {
public:
    std::optional<std::string> ReadFromStart(const std::string& name, const TakeBlock& take,
                                             FileWriters* writers) const override {
        std::optional<std::string> problem = FaultyFileSystem::ReadFromStart(name, take, writers);
        if (writers != nullptr) {
            *writers = told;
        }
        return problem;
    }

    FileWriters told;
};

struct WritersCase {
    std::string name;
    FileWriters writers;
    std::string whoElse; // how the message tells it; empty when line 1 starts
};

void PrintTo(const WritersCase& c, std::ostream* out) {
    *out << c.name;
}

class CatalogueWrittenBy : public testing::TestWithParam<WritersCase>, protected FreshFolder {
protected:
    void Load() {
        MakeArchives();
        WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}, {"B", "gone.zip"}}));
        files.told = GetParam().writers;
        form.Form_Load();
    }
    void DoubleClick(int row) {
        runtime.selectedRow = row;
        form.List1_DblClick();
    }

    FilesWrittenBy files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

const std::string OpenedInstead =
    "\nThe archive was opened with the desktop's program for ZIP files instead.";

std::string NotStarted(const std::string& whoElse) {
    return "The program on line 1 of \"ziplog.ini\" is not started, since someone other than "
           "you could have put it there: the file belongs to " +
           whoElse + ".\nLine 1 is started only from a catalogue that no one but you can change.";
}

// Only a catalogue no one else could have written starts line 1; any other
// opens the archive as line 1 does when it names nothing, and says why once.
TEST_P(CatalogueWrittenBy, StartsLineOneOnlyWhenNoOneElseCouldHaveWrittenIt) {
    Load();
    DoubleClick(0);
    DoubleClick(0);
    DoubleClick(1); // a missing archive is told as ever
    const WritersCase& c = GetParam();
    if (c.whoElse.empty()) {
        EXPECT_EQ(runtime.launches, (std::vector<Launch>(2, {"ark", "archive.zip"})));
        EXPECT_TRUE(runtime.zipOpens.empty());
        EXPECT_EQ(runtime.messages, std::vector<std::string>{Missing});
    } else {
        EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
        EXPECT_EQ(runtime.zipOpens, std::vector<std::string>(2, "archive.zip"));
        EXPECT_EQ(runtime.messages,
                  (std::vector<std::string>{NotStarted(c.whoElse) + OpenedInstead, Missing}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, CatalogueWrittenBy,
    testing::Values(
        WritersCase{.name = "the_users_own", .writers = {true, "me", {}, false}, .whoElse = {}},
        WritersCase{
            .name = "another_users", .writers = {false, "ann", {}, false}, .whoElse = "ann"},
        WritersCase{.name = "the_users_own_that_every_user_may_write",
                    .writers = {true, "me", {}, true},
                    .whoElse = "me, and every user can change it"},
        WritersCase{.name = "the_users_own_that_a_group_of_others_may_write",
                    .writers = {true, "me", "staff", false},
                    .whoElse = "me, and the members of the group \"staff\" can change it"},
        WritersCase{.name = "another_users_that_all_may_write",
                    .writers = {false, "ann", "staff", true},
                    .whoElse = "ann, and every user and the members of the group \"staff\" can "
                               "change it"}));

// With no program for ZIP files either, nothing opens, and why line 1 was
// passed over is still told once.
TEST_F(Opening, AnotherUsersCatalogueWithNoZipProgramSaysSoAndWhyLineOneWasNotStarted) {
    FilesWrittenBy foreign;
    foreign.told = {false, "ann", {}, false};
    Form1 strangers{runtime, foreign};
    MakeArchives();
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "archive.zip"}}));
    strangers.Form_Load();
    runtime.zipProgramStart = NoZipProgram;
    runtime.selectedRow = 0;
    strangers.List1_DblClick();
    strangers.List1_DblClick();
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    const std::string notOpened =
        "The archive could not be opened: No program is set to open ZIP files.";
    EXPECT_EQ(runtime.messages,
              (std::vector<std::string>{notOpened + "\n\n" + NotStarted("ann"), notOpened}));
}

} // namespace
