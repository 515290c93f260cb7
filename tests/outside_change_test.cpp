/*
 * Runs a Form1 against real files in a temporary folder while ziplog.ini is rewritten behind its
 * back, and checks that the outside bytes end up in a backup before a save replaces them. The
 * fixture's runtime hands the form its answers and collects its messages and rows, and flags on
 * its file system make new files or replacements fail. Tables of cases drive the parameterized
 * tests, and two longer sequences are written out. The starting file has to be in place before
 * Form_Load, because the next save is judged against what was there at that moment.
 */
#include "app/form1.h"
#include "catalogue/zip_log.h"
#include "catalogue/zip_log_format.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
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
// Both the first line and the entries differ from StartLog. Neither difference appears in
// TableLog, so a save that merged the two versions would fail the comparison.
const std::string OutsideLog = ZipLogText("ark2", {{"A", "a.zip"}, {"Typed by hand", "x.zip"}});
// The file after an Add of B: the table as the window shows it.
const std::string TableLog = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}});
// This is not the text of a zip log, so a backup that overwrote it could not go unnoticed.
const std::string UsersOwnCopy = "my own copy, made before editing by hand\r\n";

// Every backup in the folder, with its bytes.
Files Backups() {
    Files backups;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // The prefix and the ending may share a dot: "ziplog.ini.bak" has 14 characters, and its
        // last four start at 10, where the prefix ends. "ziplog.ini.1.bak" matches too,
        // "ziplog.ini" does not. The size check keeps the subtraction from wrapping round.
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
        // The answers are in the order in which the form asks: path first, then name.
        runtime.answers = {path, name};
        form.Command1_Click();
    }

    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    // Members are built in the order they are declared and destroyed in reverse, so the form has
    // to stay below the folder, files and runtime that it works with.
    Form1 form{runtime, files};
};

struct OutsideChange {
    std::string name;
    // Without a value there is no file at all when the form loads, which is not the same as an
    // empty one.
    std::optional<std::string> atStart; // the zip log when the window opens
    Files backupsBefore;                // the user's own files of those names
    std::function<void()> meanwhile;    // what another program does between two refreshes
    bool newFilesFail;
    std::string fileAfter;
    Files backupsAfter;
    std::vector<std::string> toldOf; // what the one message says; empty: no message
    // The rows show the change even where the file could not take it, so this default also fits
    // the case in which saving is refused.
    std::vector<std::string> rows = {"A", "B"};
};

void PrintTo(const OutsideChange& c, std::ostream* out) {
    *out << c.name;
}

// A backup is due only if bytes would be lost. A removed file has none, and a file that already
// equals TableLog loses nothing, so both go without backup or message. Names in use are passed
// over: with .bak and .1.bak taken, the outside version goes to .2.bak.
const OutsideChange OutsideChanges[] = {
    {"an_edit_is_kept_in_the_backup",
     StartLog,
     {},
     [] { WriteBytes("ziplog.ini", OutsideLog); },
     false,
     TableLog,
     {{"ziplog.ini.bak", OutsideLog}},
     {"changed outside Tarnwell", "kept as \"ziplog.ini.bak\""}},
    {"the_users_own_backup_stays_as_it_was",
     StartLog,
     {{"ziplog.ini.bak", UsersOwnCopy}, {"ziplog.ini.1.bak", UsersOwnCopy}},
     [] { WriteBytes("ziplog.ini", OutsideLog); },
     false,
     TableLog,
     {{"ziplog.ini.bak", UsersOwnCopy},
      {"ziplog.ini.1.bak", UsersOwnCopy},
      {"ziplog.ini.2.bak", OutsideLog}},
     {"changed outside Tarnwell", "kept as \"ziplog.ini.2.bak\""}},
    {"a_file_made_while_there_was_none",
     std::nullopt,
     {},
     [] { WriteBytes("ziplog.ini", OutsideLog); },
     false,
     ZipLogText(Catalogue::DefaultZipProgram, {{"B", "b.zip"}}),
     {{"ziplog.ini.bak", OutsideLog}},
     {"changed outside Tarnwell", "kept as \"ziplog.ini.bak\""},
     {"B"}},
    {"without_room_for_a_backup_the_file_stays",
     StartLog,
     {},
     [] { WriteBytes("ziplog.ini", OutsideLog); },
     true,
     OutsideLog,
     {},
     {"changed outside Tarnwell", "No space left on device", "left as it is"}},
    {"a_vanished_file_is_written_again",
     StartLog,
     {},
     [] { fs::remove("ziplog.ini"); },
     false,
     TableLog,
     {},
     {}},
    {"the_bytes_about_to_be_written_need_no_backup",
     StartLog,
     {},
     [] { WriteBytes("ziplog.ini", TableLog); },
     false,
     TableLog,
     {},
     {}},
    {"no_outside_change_no_backup", StartLog, {}, [] {}, false, TableLog, {}, {}},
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
    // The fault is switched on after the load, so it strikes the save and its backup and not the
    // start.
    files.newFilesFail = c.newFilesFail;
    Add("b.zip", "B");

    EXPECT_EQ(ReadBytes("ziplog.ini"), c.fileAfter);
    // Comparing the whole map catches a surplus backup and a changed copy of the user's as well as
    // a missing one.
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

TEST_F(CatalogueFolder, AfterABackupFailedTheNextRefreshKeepsTheOutsideVersionAndSaves) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    WriteBytes("ziplog.ini", OutsideLog);
    files.newFilesFail = true;
    // No backup can be made here, so the file stays as OutsideLog and B lives in the table alone.
    // The Add of C then backs up that version and writes both B and C.
    Add("b.zip", "B");
    files.newFilesFail = false;
    Add("c.zip", "C");

    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", OutsideLog}}));
    ASSERT_EQ(runtime.messages.size(), 2u);
    EXPECT_THAT(runtime.messages[1], HasSubstr("kept as \"ziplog.ini.bak\""));

    // Kept once: the next change finds only what Tarnwell wrote itself.
    Add("d.zip", "D");
    EXPECT_EQ(runtime.messages.size(), 2u);
    EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(CatalogueFolder, WhenTheSaveFailsAfterTheBackupTheOneMessageNamesBoth) {
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    WriteBytes("ziplog.ini", OutsideLog);
    // The backup is a new file and succeeds. Only the step that replaces ziplog.ini fails, so the
    // outside version exists twice afterwards.
    files.replacementsFail = true;
    Add("b.zip", "B");

    EXPECT_EQ(ReadBytes("ziplog.ini"), OutsideLog);
    EXPECT_EQ(Backups(), (Files{{"ziplog.ini.bak", OutsideLog}}));
    ASSERT_EQ(runtime.messages.size(), 1u);
    // The text is compared whole because the order counts: first the failed save, then where the
    // outside version went.
    EXPECT_EQ(runtime.messages[0],
              "\"ziplog.ini\" could not be saved (No space left on device).\nThe list shows the "
              "change; the file keeps its earlier content.\n\"ziplog.ini\" was changed outside "
              "Tarnwell. That version is kept as \"ziplog.ini.bak\".");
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

// The middle case shows that a start with too many entries passes over a backup name in use, just
// as a save does.
const OverlongStart OverlongStarts[] = {
    {"kept_as_the_backup", {}, false, "ziplog.ini.bak", "kept as \"ziplog.ini.bak\""},
    {"beside_the_users_own_backup",
     {{"ziplog.ini.bak", UsersOwnCopy}},
     false,
     "ziplog.ini.1.bak",
     "kept as \"ziplog.ini.1.bak\""},
    {"without_room_for_a_backup_left_alone", {}, true, "", "could not be kept as a backup"},
};

class MoreThanAThousand : public CatalogueFolder,
                          public testing::WithParamInterface<OverlongStart> {};

TEST_P(MoreThanAThousand, LoadsTheFirstThousandAfterKeepingTheWholeFile) {
    const OverlongStart& c = GetParam();
    std::string original = "ark\r\n";
    // The entries run from name0 to name1002, three more than the table keeps. The last one kept
    // is name999, at index 999.
    for (int entry = 0; entry < 1003; ++entry) {
        original += "name" + std::to_string(entry) + "\r\npath" + std::to_string(entry) + "\r\n";
    }
    WriteBytes("ziplog.ini", original);
    for (const auto& [name, bytes] : c.backupsBefore) {
        WriteBytes(name, bytes);
    }
    files.newFilesFail = c.newFilesFail;
    form.Form_Load();

    const ZipEntryTable& table = form.CatalogueState().ZipEntries;
    EXPECT_EQ(table[999].ZipName, "name999");
    // The slot beyond the thousand must stay free, or a surplus entry would have slipped into the
    // table.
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
        // With no backup, the file is the one place that still holds the last three entries. So
        // the load leaves it alone, and a later change is refused with a message of its own.
        EXPECT_EQ(ReadBytes("ziplog.ini"), original);
        runtime.selectedRow = 0;
        form.Command2_Click();
        ASSERT_EQ(runtime.messages.size(), 2u);
        EXPECT_THAT(runtime.messages[1], HasSubstr("This change cannot be saved"));
        EXPECT_EQ(ReadBytes("ziplog.ini"), original);
    } else {
        // Once the backup is made, the load itself writes the shortened catalogue back, with no
        // change by the user.
        EXPECT_EQ(ReadBytes("ziplog.ini"), *WriteZipLog(form.CatalogueState()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoreThanAThousand, testing::ValuesIn(OverlongStarts));

} // namespace
