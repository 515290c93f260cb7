#include "app/form1.h"
#include "catalogue/zip_log.h"
#include "catalogue/zip_log_format.h"
#include "platform/event_table.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/form1_probe.h"
#include "tests/support/outside_writer.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using Files = std::map<std::string, std::string>;

const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}});
const std::string OutsideLog =
    HandEdited(ZipLogText("ark", {{"A", "a.zip"}, {"Typed by hand", "x.zip"}}));
// Another program's edit that only adds to the end: the same start, a longer file.
const std::string AppendedLog = StartLog + "Typed by hand\r\nx.zip\r\n";
// The file after an Add of B: the table as the window shows it.
const std::string TableLog = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}});
const std::string UsersOwnCopy = "my own copy, made before editing by hand\r\n";

// Every backup in the folder, with its bytes.
Files Backups() {
    Files backups;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ziplog.ini.", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".bak") == 0) {
            backups[name] = ReadBytes(entry.path());
        }
    }
    return backups;
}

class CatalogueFolder : public testing::Test {
protected:
    void Add(const std::string& path, const std::string& name) {
        runtime.answers = {path, name};
        form.Command1_Click();
    }
    // The window opens on StartLog, which another program then replaces.
    void OpenThenEditOutside() {
        WriteBytes("ziplog.ini", StartLog);
        form.Form_Load();
        WriteBytes("ziplog.ini", OutsideLog);
    }

    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

struct OutsideChange {
    std::string name;
    std::optional<std::string> atStart; // the zip log when the window opens
    Files backupsBefore;                // the user's own files of those names
    std::function<void()> meanwhile;    // what another program does between two refreshes
    bool newFilesFail;
    std::string fileAfter;
    Files backupsAfter;
    std::vector<std::string> toldOf; // what the one message says; empty: no message
    std::vector<std::string> rows = {"A", "B"};
};

void PrintTo(const OutsideChange& c, std::ostream* out) {
    *out << c.name;
}

const OutsideChange OutsideChanges[] = {
    {.name = "an_edit_is_kept_in_the_backup",
     .atStart = StartLog,
     .backupsBefore = {},
     .meanwhile = [] { WriteBytes("ziplog.ini", OutsideLog); },
     .newFilesFail = false,
     .fileAfter = TableLog,
     .backupsAfter = {{"ziplog.ini.bak", OutsideLog}},
     .toldOf = {"changed outside Tarnwell", "kept as \"ziplog.ini.bak\""}},
    {.name = "an_entry_added_at_the_end_is_taken_in",
     .atStart = StartLog,
     .backupsBefore = {},
     .meanwhile = [] { WriteBytes("ziplog.ini", AppendedLog); },
     .newFilesFail = false,
     .fileAfter = AppendedLog + "B\r\nb.zip\r\n",
     .backupsAfter = {},
     .toldOf = {},
     .rows = {"A", "Typed by hand", "B"}},
    {.name = "the_users_own_backup_stays_as_it_was",
     .atStart = StartLog,
     .backupsBefore = {{"ziplog.ini.bak", UsersOwnCopy}, {"ziplog.ini.1.bak", UsersOwnCopy}},
     .meanwhile = [] { WriteBytes("ziplog.ini", OutsideLog); },
     .newFilesFail = false,
     .fileAfter = TableLog,
     .backupsAfter = {{"ziplog.ini.bak", UsersOwnCopy},
                      {"ziplog.ini.1.bak", UsersOwnCopy},
                      {"ziplog.ini.2.bak", OutsideLog}},
     .toldOf = {"changed outside Tarnwell", "kept as \"ziplog.ini.2.bak\""}},
    {.name = "a_file_made_while_there_was_none",
     .atStart = std::nullopt,
     .backupsBefore = {},
     .meanwhile = [] { WriteBytes("ziplog.ini", OutsideLog); },
     .newFilesFail = false,
     .fileAfter = ZipLogText(Catalogue::DefaultZipProgram, {{"B", "b.zip"}}),
     .backupsAfter = {{"ziplog.ini.bak", OutsideLog}},
     .toldOf = {"changed outside Tarnwell", "kept as \"ziplog.ini.bak\""},
     .rows = {"B"}},
    {.name = "without_room_for_a_backup_the_file_stays",
     .atStart = StartLog,
     .backupsBefore = {},
     .meanwhile = [] { WriteBytes("ziplog.ini", OutsideLog); },
     .newFilesFail = true,
     .fileAfter = OutsideLog,
     .backupsAfter = {},
     .toldOf = {"changed outside Tarnwell", "No space left on device", "left as it is"}},
    {.name = "a_vanished_file_is_written_again",
     .atStart = StartLog,
     .backupsBefore = {},
     .meanwhile = [] { fs::remove("ziplog.ini"); },
     .newFilesFail = false,
     .fileAfter = TableLog,
     .backupsAfter = {},
     .toldOf = {}},
    {.name = "a_save_in_tarnwells_form_shows_before_the_change",
     .atStart = StartLog,
     .backupsBefore = {},
     .meanwhile = [] { WriteBytes("ziplog.ini", TableLog); },
     .newFilesFail = false,
     .fileAfter = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"B", "b.zip"}}),
     .backupsAfter = {},
     .toldOf = {},
     .rows = {"A", "B", "B"}},
    {.name = "no_outside_change_no_backup",
     .atStart = StartLog,
     .backupsBefore = {},
     .meanwhile = [] {},
     .newFilesFail = false,
     .fileAfter = TableLog,
     .backupsAfter = {},
     .toldOf = {}},
};

class OutsideWriter : public CatalogueFolder, public testing::WithParamInterface<OutsideChange> {};

TEST_P(OutsideWriter, IsKeptAsABackupBeforeTheNextRefreshReplacesIt) {
    const OutsideChange& c = GetParam();
    if (c.atStart) {
        WriteBytes("ziplog.ini", *c.atStart);
    }
    for (const auto& [name, bytes] : c.backupsBefore) {
        WriteBytes(name, bytes);
    }
    form.Form_Load();
    c.meanwhile();
    files.newFilesFail = c.newFilesFail;
    Add("b.zip", "B");

    EXPECT_EQ(ReadBytes("ziplog.ini"), c.fileAfter);
    EXPECT_EQ(Backups(), c.backupsAfter);
    if (c.toldOf.empty()) {
        EXPECT_THAT(runtime.messages, testing::IsEmpty());
    } else {
        ASSERT_EQ(runtime.messages.size(), 1u);
        for (const std::string& words : c.toldOf) {
            EXPECT_THAT(runtime.messages[0], HasSubstr(words));
        }
    }
    EXPECT_EQ(runtime.rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutsideWriter, testing::ValuesIn(OutsideChanges));

TEST_F(CatalogueFolder, WhenTheSaveFailsAfterTheBackupTheOneMessageNamesBoth) {
    OpenThenEditOutside();
    files.replacementsFail = true;
    Add("b.zip", "B");

    EXPECT_EQ(ReadBytes("ziplog.ini"), OutsideLog);
    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", OutsideLog}}));
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_EQ(runtime.messages[0],
              "\"ziplog.ini\" could not be saved (No space left on device).\nThe list shows the "
              "change; the file keeps its earlier content.\n\"ziplog.ini\" was changed outside "
              "Tarnwell. That version is kept as \"ziplog.ini.bak\".");
}

// After an outside edit, one step of the save fails; the next change saves.
struct FailedThenSaved {
    std::string name;
    bool FaultyFileSystem::*fault; // the step that fails once
    std::size_t messages;          // told of by the end
    std::string lastMessage;       // words of the last of them
};

void PrintTo(const FailedThenSaved& c, std::ostream* out) {
    *out << c.name;
}

const FailedThenSaved FailuresThenSaves[] = {
    {.name = "the_backup_failed",
     .fault = &FaultyFileSystem::newFilesFail,
     .messages = 2,
     .lastMessage = "kept as \"ziplog.ini.bak\""},
    {.name = "the_save_after_the_backup_failed",
     .fault = &FaultyFileSystem::replacementsFail,
     .messages = 1,
     .lastMessage = "could not be saved"},
};

class FailedSaveAfterAnOutsideEdit : public CatalogueFolder,
                                     public testing::WithParamInterface<FailedThenSaved> {};

TEST_P(FailedSaveAfterAnOutsideEdit, TheNextChangeKeepsTheOutsideVersionOnceAndSaves) {
    OpenThenEditOutside();
    files.*GetParam().fault = true;
    Add("b.zip", "B");
    files.*GetParam().fault = false;
    Add("c.zip", "C");

    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", OutsideLog}}));
    ASSERT_EQ(runtime.messages.size(), GetParam().messages);
    EXPECT_THAT(runtime.messages.back(), HasSubstr(GetParam().lastMessage));

    // Kept once: the next change finds only what Tarnwell wrote itself.
    Add("d.zip", "D");
    EXPECT_EQ(runtime.messages.size(), GetParam().messages);
    EXPECT_EQ(Backups().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaveAfterAnOutsideEdit, testing::ValuesIn(FailuresThenSaves));

// Another Tarnwell saved the same catalogue while this window's prompt was
// open (on another machine, through a share): when the two sides changed
// different entries, the change keeps both, shows both and needs no backup;
// otherwise the other version is kept as a backup, as after any outside edit.
struct TwoSides {
    std::string name;
    std::string theirs;    // what the other side saved
    std::string fileAfter; // after this window added M
    bool keptAsBackup;
};

void PrintTo(const TwoSides& c, std::ostream* out) {
    *out << c.name;
}

const std::string CommonLog = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}});
const std::string CommonAndM =
    ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"M", "m.zip"}});

const TwoSides TwoSidesCases[] = {
    {.name = "they_added_an_entry",
     .theirs = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"T", "t.zip"}}),
     .fileAfter = ZipLogText(
         "ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"T", "t.zip"}, {"M", "m.zip"}}),
     .keptAsBackup = false},
    {.name = "they_edited_one_and_deleted_another",
     .theirs = ZipLogText("ark", {{"A", "a.zip"}, {"B", "elsewhere/b.zip"}}),
     .fileAfter = ZipLogText("ark", {{"A", "a.zip"}, {"B", "elsewhere/b.zip"}, {"M", "m.zip"}}),
     .keptAsBackup = false},
    {.name = "with_their_line_ends",
     .theirs = "ark\nA\na.zip\nB\nb.zip\nC\nc.zip\nT\nt.zip\n",
     .fileAfter = ZipLogText(
         "ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"T", "t.zip"}, {"M", "m.zip"}}),
     .keptAsBackup = false},
    // Line 1 is theirs alone to have changed: it is taken with the rest.
    {.name = "they_changed_line_1",
     .theirs = ZipLogText("ark2", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"T", "t.zip"}}),
     .fileAfter = ZipLogText(
         "ark2", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"T", "t.zip"}, {"M", "m.zip"}}),
     .keptAsBackup = false},
    {.name = "edited_by_hand_with_a_blank_line",
     .theirs = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"T", "t.zip"}}) +
               "\r\n",
     .fileAfter = CommonAndM,
     .keptAsBackup = true},
};

class AnotherTarnwell : public CatalogueFolder, public testing::WithParamInterface<TwoSides> {};

TEST_P(AnotherTarnwell, SavedDuringAPromptAndBothSidesChangesAreKept) {
    const TwoSides& c = GetParam();
    WriteBytes("ziplog.ini", CommonLog);
    form.Form_Load();
    runtime.whilePrompting = [&] { WriteBytes("ziplog.ini", c.theirs); };
    Add("m.zip", "M");

    EXPECT_EQ(ReadBytes("ziplog.ini"), c.fileAfter);
    Catalogue shown;
    ReadZipLog(c.fileAfter, shown);
    std::vector<std::string> rows;
    shown.ZipEntries.ForEachEntry([&](const ZipEntry& entry) { rows.push_back(entry.ZipName); });
    EXPECT_EQ(runtime.rows, rows);
    if (c.keptAsBackup) {
        EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", c.theirs}}));
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0], HasSubstr("kept as \"ziplog.ini.bak\""));
    } else {
        EXPECT_THAT(Backups(), testing::IsEmpty());
        EXPECT_THAT(runtime.messages, testing::IsEmpty());
    }
    // The next change finds only what this window wrote.
    runtime.selectedRow = 0;
    form.Command2_Click();
    EXPECT_EQ(runtime.rows, std::vector<std::string>(rows.begin() + 1, rows.end()));
    EXPECT_EQ(runtime.messages.size(), c.keptAsBackup ? 1u : 0u);
}

// Both edited the same entry, each in its own way: neither wins silently.
TEST_F(CatalogueFolder, TheSameEntryEditedOnBothSidesKeepsTheirsAsABackup) {
    const std::string theirs = ZipLogText("ark", {{"A", "theirs.zip"}, {"B", "b.zip"}});
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}));
    form.Form_Load();
    runtime.selectedRow = 0;
    runtime.whilePrompting = [&] { WriteBytes("ziplog.ini", theirs); };
    runtime.answers = {"mine.zip", "A"};
    form.Command3_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", {{"A", "mine.zip"}, {"B", "b.zip"}}));
    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", theirs}}));
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr("kept as \"ziplog.ini.bak\""));
}

TEST_F(CatalogueFolder, AMergedChangeThatCouldNotBeSavedIsSavedByTheNextOneOnce) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    runtime.whilePrompting = [] {
        WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}}));
    };
    files.replacementsFail = true;
    Add("b.zip", "B");
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "T", "B"}));
    files.replacementsFail = false;
    Add("c.zip", "C");

    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
    EXPECT_THAT(Backups(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AnotherTarnwell, testing::ValuesIn(TwoSidesCases));

// An idle window shows what another Tarnwell or an editor saved, as soon
// as it hears of it, and writes nothing; what it cannot take in as it stands
// waits for the next change.
struct ReadAgain {
    std::string name;
    std::function<void()> meanwhile;
    std::vector<std::string> rows; // after the notice
    int selectedRow;               // the entry that was selected: B, on row 1
};

void PrintTo(const ReadAgain& c, std::ostream* out) {
    *out << c.name;
}

const std::string Abc = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}});

const ReadAgain ReadAgainCases[] = {
    {.name = "an_entry_added_before_the_selected_one",
     .meanwhile =
         [] {
             WriteBytes(
                 "ziplog.ini",
                 ZipLogText("ark",
                            {{"N", "n.zip"}, {"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
         },
     .rows = {"N", "A", "B", "C"},
     .selectedRow = 2},
    {.name = "the_selected_entry_deleted",
     .meanwhile =
         [] {
             WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "a.zip"}, {"C", "c.zip"}}));
         },
     .rows = {"A", "C"},
     .selectedRow = -1},
    {.name = "lines_ended_as_an_editor_ends_them",
     .meanwhile = [] { WriteBytes("ziplog.ini", "ark\nA\na.zip\nB\nb.zip\n"); },
     .rows = {"A", "B"},
     .selectedRow = 1},
    {.name = "only_appended_to",
     .meanwhile = [] { WriteBytes("ziplog.ini", Abc + "D\r\nd.zip\r\n"); },
     .rows = {"A", "B", "C", "D"},
     .selectedRow = 1},
    {.name = "another_archive_program",
     .meanwhile =
         [] {
             WriteBytes("ziplog.ini", ZipLogText("ark2", {{"A", "a.zip"}}));
         },
     .rows = {"A"},
     .selectedRow = -1},
    {.name = "a_blank_line_typed_in",
     .meanwhile = [] { WriteBytes("ziplog.ini", "ark\r\n\r\nA\r\na.zip\r\n"); },
     .rows = {"A", "B", "C"},
     .selectedRow = 1},
    {.name = "the_file_gone",
     .meanwhile = [] { fs::remove("ziplog.ini"); },
     .rows = {"A", "B", "C"},
     .selectedRow = 1},
    {.name = "nothing_changed", .meanwhile = [] {}, .rows = {"A", "B", "C"}, .selectedRow = 1},
};

class OutsideSave : public CatalogueFolder, public testing::WithParamInterface<ReadAgain> {};

TEST_P(OutsideSave, ShowsInAnIdleWindowWithoutWritingAnything) {
    const ReadAgain& c = GetParam();
    WriteBytes("ziplog.ini", Abc);
    form.Form_Load();
    EXPECT_EQ(runtime.watched, "ziplog.ini");
    runtime.selectedRow = 1;
    c.meanwhile();
    const std::optional<std::string> before =
        fs::exists("ziplog.ini") ? std::optional(ReadBytes("ziplog.ini")) : std::nullopt;

    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);

    EXPECT_EQ(runtime.rows, c.rows);
    EXPECT_EQ(runtime.selectedRow, c.selectedRow);
    EXPECT_EQ(fs::exists("ziplog.ini") ? std::optional(ReadBytes("ziplog.ini")) : std::nullopt,
              before);
    EXPECT_THAT(runtime.messages, testing::IsEmpty());
    EXPECT_THAT(Backups(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OutsideSave, testing::ValuesIn(ReadAgainCases));

// While a prompt is open the list stays as the question found it; what was
// saved outside shows once the handler ends, and the change it made is
// merged with it.
TEST_F(CatalogueFolder, AnOutsideSaveDuringAPromptShowsWhenTheHandlerEnds) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    const EventTable events = form.Events();
    std::vector<std::string> rowsDuringPrompt;
    runtime.whilePrompting = [&] {
        WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}}));
        FireEvent(events, "Form1", WindowEvent::FileChange);
        FireEvent(events, "Form1", WindowEvent::Activate);
        rowsDuringPrompt = runtime.rows;
    };
    runtime.answers = {"b.zip", "B"};
    FireEvent(events, "Command1", WindowEvent::Click);

    EXPECT_EQ(rowsDuringPrompt, std::vector<std::string>{"A"});
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "T", "B"}));
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}, {"B", "b.zip"}}));
}

// A window with a change the file lacks keeps showing it.
TEST_F(CatalogueFolder, AnUnsavedChangeIsNotReplacedByTheFile) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    files.replacementsFail = true;
    Add("b.zip", "B");
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}}));

    FireEvent(form.Events(), "Form1", WindowEvent::Activate);

    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "B"}));
}

// An outside version that cannot be taken in (a blank line) does not stop
// the window from taking in the next one that can: the list shows it, and
// Close ends at once, leaving it in the file, with no backup.
TEST_F(CatalogueFolder, AVersionNotTakenInStillLetsTheNextOneShow) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n\r\nB\r\nb.zip\r\n");
    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);
    const std::string fixed = ZipLogText("ark", {{"A2", "a.zip"}});
    WriteBytes("ziplog.ini", fixed);
    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);

    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A2"}));
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended);
    EXPECT_EQ(ReadBytes("ziplog.ini"), fixed);
    EXPECT_THAT(Backups(), testing::IsEmpty());
    EXPECT_THAT(runtime.messages, testing::IsEmpty());
}

// A folder on a network may send no notice: each change starts from the
// file as it is.
TEST_F(CatalogueFolder, EachChangeStartsFromTheFileAsItIs) {
    WriteBytes("ziplog.ini", Abc);
    form.Form_Load();
    runtime.selectedRow = 1; // B
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"N", "n.zip"}, {"A", "a.zip"}, {"B", "b.zip"}}));

    form.Command2_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", {{"N", "n.zip"}, {"A", "a.zip"}}));
    EXPECT_THAT(Backups(), testing::IsEmpty());
}

struct OverlongStart {
    std::string name;
    Files backupsBefore;
    bool newFilesFail;
    std::string backupUsed; // empty when none could be made
    std::string toldOf;
};

void PrintTo(const OverlongStart& c, std::ostream* out) {
    *out << c.name;
}

const OverlongStart OverlongStarts[] = {
    {.name = "kept_as_the_backup",
     .backupsBefore = {},
     .newFilesFail = false,
     .backupUsed = "ziplog.ini.bak",
     .toldOf = "kept as \"ziplog.ini.bak\""},
    {.name = "beside_the_users_own_backup",
     .backupsBefore = {{"ziplog.ini.bak", UsersOwnCopy}},
     .newFilesFail = false,
     .backupUsed = "ziplog.ini.1.bak",
     .toldOf = "kept as \"ziplog.ini.1.bak\""},
    {.name = "without_room_for_a_backup_left_alone",
     .backupsBefore = {},
     .newFilesFail = true,
     .backupUsed = "",
     .toldOf = "could not be kept as a backup"},
};

class MoreThanAThousand : public CatalogueFolder,
                          public testing::WithParamInterface<OverlongStart> {};

TEST_P(MoreThanAThousand, LoadsTheFirstThousandAfterKeepingTheWholeFile) {
    const OverlongStart& c = GetParam();
    std::string original = "ark\r\n";
    for (int entry = 0; entry < 1003; ++entry) {
        original += "name" + std::to_string(entry) + "\r\npath" + std::to_string(entry) + "\r\n";
    }
    WriteBytes("ziplog.ini", original);
    for (const auto& [name, bytes] : c.backupsBefore) {
        WriteBytes(name, bytes);
    }
    files.newFilesFail = c.newFilesFail;
    form.Form_Load();

    const ZipEntryTable& table = Form1Probe::CatalogueOf(form).ZipEntries;
    EXPECT_EQ(table[999].ZipName, "name999");
    EXPECT_TRUE(table[ZipEntryTable::OverflowSlot].IsFree());
    EXPECT_EQ(runtime.rows.size(), 1000u);
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr("more than 1000 entries"));
    EXPECT_THAT(runtime.messages[0], HasSubstr("keeps only the first 1000"));
    EXPECT_THAT(runtime.messages[0], HasSubstr(c.toldOf));

    Files expectedBackups = c.backupsBefore;
    if (!c.backupUsed.empty()) {
        expectedBackups[c.backupUsed] = original;
    }
    EXPECT_EQ(Backups(), expectedBackups);
    if (c.backupUsed.empty()) {
        EXPECT_EQ(ReadBytes("ziplog.ini"), original);
        runtime.selectedRow = 0;
        form.Command2_Click();
        ASSERT_EQ(runtime.messages.size(), 2u);
        EXPECT_THAT(runtime.messages[1], HasSubstr("This change cannot be saved"));
        EXPECT_EQ(ReadBytes("ziplog.ini"), original);
    } else {
        EXPECT_EQ(ReadBytes("ziplog.ini"), *WriteZipLog(Form1Probe::CatalogueOf(form)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoreThanAThousand, testing::ValuesIn(OverlongStarts));

// Programs that take no lock (an editor, a sync tool) lose nothing that this
// window showed: a version that drops this window's own change is taken in
// only once the list is kept, and one that cannot be taken in live leaves the
// list's entries to be saved, by the next change or by Close.
struct LockLessSave {
    std::string name;
    std::string outsideVersion; // saved after the Add of B, by one that read the file before it
    std::vector<std::string> rowsAfterNotice;
    std::string toldOf; // the one message, at the notice or at Close
    Files backupsAfterClose;
    std::string fileAfterClose;
};

void PrintTo(const LockLessSave& c, std::ostream* out) {
    *out << c.name;
}

const std::string EditorsLog = ZipLogText("ark", {{"A", "a.zip"}, {"E", "e.zip"}});

const LockLessSave LockLessSaves[] = {
    {.name = "an_editor_that_read_before_the_add",
     .outsideVersion = EditorsLog,
     .rowsAfterNotice = {"A", "E"},
     .toldOf = "without 1 entry added or changed in this window",
     .backupsAfterClose = {{"ziplog.ini.bak", TableLog}},
     .fileAfterClose = EditorsLog},
    {.name = "a_unicode_save",
     .outsideVersion = Utf16(u"ark\r\nA\r\na.zip\r\nE\r\ne.zip\r\n", false),
     .rowsAfterNotice = {"A", "B"},
     .toldOf = "changed outside Tarnwell",
     .backupsAfterClose = {{"ziplog.ini.bak",
                            Utf16(u"ark\r\nA\r\na.zip\r\nE\r\ne.zip\r\n", false)}},
     .fileAfterClose = TableLog},
};

class LockLess : public CatalogueFolder, public testing::WithParamInterface<LockLessSave> {};

TEST_P(LockLess, SaveKeepsWhatTheListShowed) {
    const LockLessSave& c = GetParam();
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    Add("b.zip", "B");
    SaveAsAnotherProgram(Writer::ByRename, c.outsideVersion);

    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);
    EXPECT_EQ(runtime.rows, c.rowsAfterNotice);
    form.Command4_Click();

    EXPECT_TRUE(runtime.ended);
    EXPECT_THAT(runtime.messages, testing::ElementsAre(HasSubstr(c.toldOf)));
    EXPECT_EQ(Backups(), c.backupsAfterClose);
    EXPECT_EQ(ReadBytes("ziplog.ini"), c.fileAfterClose);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockLess, testing::ValuesIn(LockLessSaves));

} // namespace

namespace {

// What no list can hold is never taken in, by a reload or by a merge: the
// other version is kept as a backup, and the user told, before the list is
// saved.
struct OverCapacity {
    std::string name;
    Entries atStart;
    std::string outsideVersion; // saved while the Add's prompt is open
    Entries savedAfterAdd;
};

void PrintTo(const OverCapacity& c, std::ostream* out) {
    *out << c.name;
}

Entries WithOneMore(Entries entries, const std::string& name) {
    entries.emplace_back(name, name + ".zip");
    return entries;
}

const OverCapacity OverCapacities[] = {
    {.name = "a_version_of_more_than_a_thousand",
     .atStart = {{"A", "a.zip"}},
     .outsideVersion = ZipLogText("ark", Numbered(1001)),
     .savedAfterAdd = {{"A", "a.zip"}, {"B", "B.zip"}}},
    {.name = "a_merge_of_more_than_a_thousand",
     .atStart = Numbered(999),
     .outsideVersion = ZipLogText("ark", WithOneMore(Numbered(999), "T")),
     .savedAfterAdd = WithOneMore(Numbered(999), "B")},
};

class OverCapacitySave : public CatalogueFolder,
                         public testing::WithParamInterface<OverCapacity> {};

TEST_P(OverCapacitySave, KeepsTheOtherVersionAsABackup) {
    const OverCapacity& c = GetParam();
    WriteBytes("ziplog.ini", ZipLogText("ark", c.atStart));
    form.Form_Load();
    // With no notice of it, as from another machine.
    runtime.whilePrompting = [&] { SaveAsAnotherProgram(Writer::ByRename, c.outsideVersion); };
    Add("B.zip", "B");
    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);

    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", c.savedAfterAdd));
    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", c.outsideVersion}}));
    EXPECT_THAT(runtime.messages, testing::ElementsAre(HasSubstr("kept as \"ziplog.ini.bak\"")));
    EXPECT_EQ(runtime.rows.size(), c.savedAfterAdd.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, OverCapacitySave, testing::ValuesIn(OverCapacities));

} // namespace

namespace {

// Another program takes the backup's name between the look that finds it
// free and the backup itself: the backup goes under the next name, and what
// the other program made stays as it made it.
struct TakenMeanwhile {
    std::string name;
    std::function<void()>
        lead; // up to the backup, which is made by the FileChange notice or the Add
    std::string keptInNext;
};

void PrintTo(const TakenMeanwhile& c, std::ostream* out) {
    *out << c.name;
}

const TakenMeanwhile TakenMeanwhileCases[] = {
    // The file itself takes the backup's name as its second.
    {.name = "an_outside_change_kept_before_the_save",
     .lead = [] { WriteBytes("ziplog.ini", OutsideLog); },
     .keptInNext = OutsideLog},
    // A new file is written under it.
    {.name = "the_list_kept_before_a_reload_drops_an_add",
     .lead = [] { SaveAsAnotherProgram(Writer::ByRename, StartLog); },
     .keptInNext = TableLog},
};

class BackupNameTaken : public CatalogueFolder,
                        public testing::WithParamInterface<TakenMeanwhile> {};

TEST_P(BackupNameTaken, MeanwhileIsNeverReplaced) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    Add("b.zip", "B");
    GetParam().lead();
    files.beforeNewFile = [](const std::string& name) {
        if (name == "ziplog.ini.bak" && !fs::exists(name)) {
            WriteBytes(name, UsersOwnCopy);
        }
    };

    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);
    Add("c.zip", "C");

    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", UsersOwnCopy},
                                {"ziplog.ini.1.bak", GetParam().keptInNext}}));
    EXPECT_THAT(runtime.messages, testing::ElementsAre(HasSubstr("\"ziplog.ini.1.bak\"")));
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupNameTaken, testing::ValuesIn(TakenMeanwhileCases));

} // namespace

namespace {

// With two equal entries, the one selected stays selected through a reload,
// and a Delete right after takes it, not its twin.
TEST_F(CatalogueFolder, TheSecondOfTwoEqualEntriesStaysSelectedThroughAReload) {
    WriteBytes("ziplog.ini", ZipLogText("ark", {{"X", "x.zip"}, {"Y", "y.zip"}, {"X", "x.zip"}}));
    form.Form_Load();
    runtime.selectedRow = 2;
    SaveAsAnotherProgram(Writer::ByRename,
                         ZipLogText("ark", {{"X", "x.zip"}, {"Z", "z.zip"}, {"X", "x.zip"}}));

    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);
    EXPECT_EQ(runtime.selectedRow, 2);
    form.Command2_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", {{"X", "x.zip"}, {"Z", "z.zip"}}));
}

// A double-click's trim of a path reaches the file with the next save, even
// when a reload took in another program's save before it.
TEST_F(CatalogueFolder, ATrimmedPathIsKeptThroughAReload) {
    const std::string trimmable = ZipLogText("ark", {{"A", "  a.zip"}});
    WriteBytes("ziplog.ini", trimmable);
    form.Form_Load();
    WriteBytes("a.zip", "PK");
    runtime.selectedRow = 0;
    form.List1_DblClick();
    ASSERT_THAT(runtime.messages, testing::IsEmpty()) << "the archive did not open";
    SaveAsAnotherProgram(Writer::ByRename, trimmable + "B\r\nb.zip\r\n");

    FireEvent(form.Events(), "Form1", WindowEvent::FileChange);
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "B"}));
    Add("c.zip", "C");

    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
    EXPECT_THAT(runtime.messages, testing::IsEmpty());
    EXPECT_THAT(Backups(), testing::IsEmpty());
}

} // namespace

namespace {

// The file replaced, then the flush of its folder failing: the message says
// that the file holds the list, and the change counts as saved.
TEST_F(CatalogueFolder, AReplacementReportedAsFailedOnceDoneIsToldAsSaved) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    files.failsAfterWriting = true;
    Add("b.zip", "B");
    files.failsAfterWriting = false;

    EXPECT_EQ(ReadBytes("ziplog.ini"), TableLog);
    EXPECT_THAT(runtime.messages, testing::ElementsAre(HasSubstr("holds the list as shown")));
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended);
    EXPECT_THAT(runtime.questions, testing::IsEmpty());
}

} // namespace

namespace {

// A new catalogue whose name is taken every time it is made, by a file that
// is gone again at the next look: the save gives up after a few turns and
// says so, and Close asks.
TEST_F(CatalogueFolder, ASaveThatNeverFindsTheNameFreeIsToldAndCloseAsks) {
    form.Form_Load();
    files.newNamesTaken = true;
    Add("b.zip", "B");

    EXPECT_FALSE(fs::exists("ziplog.ini"));
    EXPECT_THAT(runtime.messages, testing::ElementsAre(HasSubstr("kept appearing and going")));
    form.Command4_Click();
    EXPECT_EQ(runtime.questions.size(), 1u);
}

} // namespace
