// A catalogue with a second name (a hard link from another folder) stays one
// file through every save: both names see each change, and what a save keeps
// of the old list is a file of its own.
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/form_in_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}});
const fs::path SecondName = fs::path("other") / "ziplog.ini";

struct LinkedSave {
    std::string name;
    std::string fileAtStart;
    // What happens to the catalogue between the start and the change, if anything.
    std::function<void()> meanwhile;
    bool deletes = false; // the change: a Delete of the first entry, or else an Add
    std::string savedAfterChange;
    // The backup the save keeps, with what it holds; none when the folder is
    // to hold nothing but the catalogue.
    std::string backup;
};

void PrintTo(const LinkedSave& c, std::ostream* out) {
    *out << c.name;
}

const LinkedSave LinkedSaves[] = {
    {.name = "an_add",
     .fileAtStart = StartLog,
     .meanwhile = [] {},
     .savedAfterChange = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}),
     .backup = {}},
    {.name = "an_add_after_the_start_up_rewrite_kept_a_backup",
     .fileAtStart = StartLog + "\r\n",
     .meanwhile = [] {},
     .savedAfterChange = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}),
     .backup = StartLog + "\r\n"},
    {.name = "an_add_after_another_program_changed_line_one",
     .fileAtStart = StartLog,
     .meanwhile =
         [] {
             WriteBytes(SecondName, ZipLogText("ark2", {{"A", "a.zip"}}));
         },
     .savedAfterChange = ZipLogText("ark2", {{"A", "a.zip"}, {"B", "b.zip"}}),
     .backup = {}},
    {.name = "an_add_after_another_program_edited_it_by_hand",
     .fileAtStart = StartLog,
     .meanwhile =
         [] {
             WriteBytes(SecondName, HandEdited(ZipLogText("ark", {{"A", "a.zip"}})));
         },
     .savedAfterChange = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}),
     .backup = HandEdited(ZipLogText("ark", {{"A", "a.zip"}}))},
    // Shorter than before: the file is cut to its new length.
    {.name = "a_delete",
     .fileAtStart = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}),
     .meanwhile = [] {},
     .deletes = true,
     .savedAfterChange = ZipLogText("ark", {{"B", "b.zip"}}),
     .backup = {}},
};

class HardLinkedCatalogue : public testing::TestWithParam<LinkedSave>, protected FormInFolder {
protected:
    void SetUp() override {
        WriteBytes("ziplog.ini", GetParam().fileAtStart);
        fs::create_directory("other");
        fs::create_hard_link("ziplog.ini", SecondName);
    }
};

TEST_P(HardLinkedCatalogue, StaysOneFileThatBothNamesSee) {
    const LinkedSave& c = GetParam();
    form.Form_Load();
    c.meanwhile();
    if (c.deletes) {
        runtime.selectedRow = 0;
        form.Command2_Click();
    } else {
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
    }

    EXPECT_EQ(ReadBytes("ziplog.ini"), c.savedAfterChange);
    EXPECT_TRUE(fs::equivalent("ziplog.ini", SecondName)) << "the save parted the two names";
    if (c.backup.empty()) {
        EXPECT_EQ(FolderListing("."), "other\nziplog.ini\n") << "the save left its copy";
    } else {
        EXPECT_EQ(ReadBytes("ziplog.ini.bak"), c.backup);
        EXPECT_FALSE(fs::equivalent("ziplog.ini.bak", "ziplog.ini")) << "the backup is the file";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HardLinkedCatalogue, testing::ValuesIn(LinkedSaves));

// A write over a hard-linked catalogue that fails says what the file holds,
// and keeps the copy made before it only when the file may hold part of
// each list.
struct FailedWriteOver {
    std::string name;
    bool FaultyFileSystem::*fault;
    std::string told;
    std::string folderAfter;
};

void PrintTo(const FailedWriteOver& c, std::ostream* out) {
    *out << c.name;
}

const FailedWriteOver FailedWritesOver[] = {
    {"no_room_before_any_byte_changed", &FaultyFileSystem::replacementsFail,
     "(No space left on device).\nThe list shows the change; the file keeps its earlier content.",
     "other\nziplog.ini\n"},
    {"no_room_for_the_copy", &FaultyFileSystem::newFilesFail,
     "(no copy of it could be kept before writing over it: no space left on device).\nThe list "
     "shows the change; the file keeps its earlier content.",
     "other\nziplog.ini\n"},
    {"torn_and_not_written_back", &FaultyFileSystem::writesOverTear,
     "(Input/output error).\nThe list shows the change; the file may hold part of it and part "
     "of its earlier content.\nA copy of it as it was before this save is kept as "
     "\"ziplog.ini.bak\".",
     "other\nziplog.ini\nziplog.ini.bak\n"},
    // close() failing after the bytes were written and flushed.
    {"written_then_reported_as_failed", &FaultyFileSystem::failsAfterWriting,
     "\"ziplog.ini\" holds the list as shown, though the system reported a problem as the save "
     "ended (input/output error).",
     "other\nziplog.ini\n"},
};

class HardLinkedWriteOver : public testing::TestWithParam<FailedWriteOver> {
protected:
    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

TEST_P(HardLinkedWriteOver, ThatFailsSaysWhatTheFileHoldsAndWhereItsCopyIs) {
    const FailedWriteOver& c = GetParam();
    WriteBytes("ziplog.ini", StartLog);
    fs::create_directory("other");
    fs::create_hard_link("ziplog.ini", SecondName);
    form.Form_Load();
    files.*c.fault = true;
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr(c.told));
    EXPECT_EQ(FolderListing("."), c.folderAfter);
    if (fs::exists("ziplog.ini.bak")) {
        EXPECT_EQ(ReadBytes("ziplog.ini.bak"), StartLog);
    }

    // What the failed write left is this window's own: the next save takes
    // it for no change made outside Tarnwell.
    files.*c.fault = false;
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();
    EXPECT_EQ(runtime.messages.size(), 1u) << runtime.messages.back();
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HardLinkedWriteOver, testing::ValuesIn(FailedWritesOver));

// A save that fails right after the backup that is the file itself under
// a second name leaves that name in place: the backup of another program's
// version. No later save, in this run or the next, takes it for a second
// name of the catalogue and writes over it.
class LinkBackupAfterAFailedSave : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes("ziplog.ini", StartLog);
        form.Form_Load();
        WriteBytes("ziplog.ini", OtherProgramsLog);
        files.replacementsFail = true;
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        files.replacementsFail = false;
        ASSERT_EQ(runtime.messages.size(), 1u);
        ASSERT_THAT(runtime.messages[0], HasSubstr("That version is kept as \"ziplog.ini.bak\""));
        ASSERT_TRUE(fs::equivalent("ziplog.ini", "ziplog.ini.bak"));
    }

    const std::string OtherProgramsLog = HandEdited(ZipLogText("ark", {{"Z", "z.zip"}}));
    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

TEST_F(LinkBackupAfterAFailedSave, StaysTheOtherVersionAtTheNextChange) {
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), OtherProgramsLog);
    EXPECT_THAT(ReadBytes("ziplog.ini"), HasSubstr("\r\nC\r\nc.zip\r\n"));
}

TEST_F(LinkBackupAfterAFailedSave, StaysTheOtherVersionInTheNextRun) {
    FormOnRealFiles next;
    next.form.Form_Load();
    next.runtime.answers = {"c.zip", "C"};
    next.form.Command1_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), OtherProgramsLog);
    EXPECT_THAT(ReadBytes("ziplog.ini"), HasSubstr("\r\nC\r\nc.zip\r\n"));
}

} // namespace

namespace {

// A failed save left "ziplog.ini.1.bak" as a second name of the file, and the
// user then deleted the older "ziplog.ini.bak": that backup is still no other
// name of the catalogue, and the next save leaves it as it was.
TEST(BackupSeries, ABackupPastAGapIsNoOtherNameOfTheCatalogue) {
    FormInFolder catalogue;
    WriteBytes("ziplog.ini", StartLog);
    fs::create_hard_link("ziplog.ini", "ziplog.ini.1.bak");
    catalogue.form.Form_Load();

    catalogue.runtime.answers = {"b.zip", "B"};
    catalogue.form.Command1_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}));
    EXPECT_EQ(ReadBytes("ziplog.ini.1.bak"), StartLog);
    EXPECT_THAT(catalogue.runtime.messages, testing::IsEmpty());
}

} // namespace
