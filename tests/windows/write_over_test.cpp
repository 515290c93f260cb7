// The real Windows write over a hard-linked catalogue where it is, through
// a layer that fails or ends the process at the kernel32 calls it makes,
// and against a read-only attribute and a second writer. A killed save never
// leaves a torn catalogue behind: the next start puts the whole list back
// from the copy, and says so.
#include "platform/win32/system_words.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/form_in_folder.h"
#include "tests/windows/win32_faults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}, {"Bee", "bee.zip"}});
const fs::path SecondName = fs::path("other") / "ziplog.ini";

void MakeHardLinkedCatalogue() {
    WriteBytes("ziplog.ini", StartLog);
    fs::create_directory("other");
    fs::create_hard_link("ziplog.ini", SecondName);
}

bool HasMark() {
    return FolderListing(".").find(".tarnwell-unfinished-") != std::string::npos;
}

fs::path KilledSave() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / "killed_save.exe";
}

// Runs killed_save.exe in the current folder; its exit code, or none when it
// did not end within its bound.
std::optional<DWORD> RunKilledSave(Win32KillPoint point, const char* change) {
    std::string commandLine = "\"" + KilledSave().string() + "\" " +
                              std::to_string(static_cast<int>(point)) + " " + change;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hProcess);
    return code == STILL_ACTIVE ? std::nullopt : std::optional<DWORD>(code);
}

struct KillCase {
    std::string name;
    Win32KillPoint point;
    const char* change;
    bool fileWholeWhenKilled; // the old list still, before any start puts it back
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.name;
}

const KillCase KillCases[] = {
    {"after_the_reservation_during_an_add", Win32KillPoint::AfterReservation, "add", true},
    {"halfway_through_the_write_during_a_delete", Win32KillPoint::HalfwayThroughWrite, "delete",
     false},
    {"before_the_cut_during_a_delete", Win32KillPoint::BeforeCut, "delete", false},
};

class KilledWriteOver : public testing::TestWithParam<KillCase> {
protected:
    TemporaryFolder folder;
};

TEST_P(KilledWriteOver, LeavesTheWholeListThatTheNextStartPutsBackAndTells) {
    const KillCase& c = GetParam();
    MakeHardLinkedCatalogue();
    const std::optional<DWORD> code = RunKilledSave(c.point, c.change);
    ASSERT_TRUE(code) << "killed_save.exe did not end within 30 s";
    ASSERT_EQ(*code, KilledExitCode);
    if (c.fileWholeWhenKilled) {
        EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog) << "the reservation changed the file";
    } else {
        EXPECT_NE(ReadBytes("ziplog.ini"), StartLog) << "not killed mid-write";
    }
    ASSERT_TRUE(HasMark()) << FolderListing(".");

    FormOnRealFiles next;
    next.form.Form_Load();
    ASSERT_EQ(next.runtime.messages.size(), 1u);
    EXPECT_THAT(next.runtime.messages[0],
                HasSubstr("It holds the whole list again as it was before that save, from the "
                          "copy kept as \"ziplog.ini.bak\"."));
    // What the file held is kept before it is put back: it could be a
    // save made since by a program that takes no lock.
    EXPECT_THAT(next.runtime.messages[0],
                HasSubstr("What it held until now (a save made since, perhaps) is kept as "
                          "\"ziplog.ini.1.bak\"."));
    const std::string held = ReadBytes("ziplog.ini.1.bak");
    EXPECT_EQ(held == StartLog, c.fileWholeWhenKilled) << held;
    EXPECT_THAT(next.runtime.rows, ElementsAre("A", "Bee"));
    EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), StartLog);
    EXPECT_FALSE(HasMark()) << FolderListing(".");
    EXPECT_TRUE(fs::equivalent("ziplog.ini", SecondName));
}

// A mark of another machine's save, which only that machine's start would
// put back, is ended by a save here that holds the writers' lock: the copy
// stays a backup, and no start puts it back over this save.
TEST(MarkFoundBySave, EndsItSoThatNoStartUndoesTheSave) {
    FormInFolder tarnwell;
    WriteBytes("ziplog.ini", StartLog);
    tarnwell.form.Form_Load();
    const std::string mark =
        "ziplog.ini.bak.tarnwell-unfinished-another-machine-4242-0123456789abcdef";
    const std::string old = ZipLogText("ark", {{"Old", "old.zip"}});
    WriteBytes(mark, old);
    fs::create_hard_link(mark, "ziplog.ini.bak");
    tarnwell.runtime.answers = {"c.zip", "C"};
    tarnwell.form.Command1_Click();
    const std::string saved =
        ZipLogText("ark", {{"A", "a.zip"}, {"Bee", "bee.zip"}, {"C", "c.zip"}});
    ASSERT_EQ(ReadBytes("ziplog.ini"), saved);

    EXPECT_FALSE(HasMark()) << FolderListing(".");
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), old);
    EXPECT_THAT(
        tarnwell.runtime.messages,
        testing::Contains(HasSubstr("An earlier save of \"ziplog.ini\" was cut short "
                                    "while it wrote over the file. The whole list as it "
                                    "was before that save is kept as \"ziplog.ini.bak\".")));
    const std::unique_ptr<FileSystem> next = CreateFileSystem();
    EXPECT_FALSE(next->PutBackUnfinishedWrite("ziplog.ini", [] { return KeptBackup{}; }));
    EXPECT_EQ(ReadBytes("ziplog.ini"), saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledWriteOver, testing::ValuesIn(KillCases));

// On a share every listing of the folder is a wait: a start searches it
// once, for what a killed save left and for a mark to put back, and a save
// once, however many marks it ends.
TEST(FolderSearches, AreOneAStartAndOneASaveWhateverTheyFind) {
    FormInFolder tarnwell;
    CountFolderSearches();
    WriteBytes("ziplog.ini", StartLog);
    int before = FolderSearches();
    tarnwell.form.Form_Load();
    EXPECT_EQ(FolderSearches() - before, 1) << "searches of the folder at the start";

    const std::string old = ZipLogText("ark", {{"Old", "old.zip"}});
    const std::vector<std::string> copies = {"ziplog.ini.5.bak", "ziplog.ini.6.bak"};
    for (const std::string& copy : copies) {
        const std::string mark =
            copy + ".tarnwell-unfinished-another-machine-4242-0123456789abcdef";
        WriteBytes(mark, old);
        fs::create_hard_link(mark, copy);
    }
    tarnwell.runtime.answers = {"c.zip", "C"};
    before = FolderSearches();
    tarnwell.form.Command1_Click();
    EXPECT_EQ(FolderSearches() - before, 1) << "searches of the folder by the save";
    EXPECT_FALSE(HasMark()) << FolderListing(".");
    for (const std::string& copy : copies) {
        EXPECT_EQ(ReadBytes(copy), old);
        EXPECT_THAT(tarnwell.runtime.messages,
                    testing::Contains(HasSubstr("is kept as \"" + copy + "\".")));
    }
}

// A write over the file that fails says what the file holds, leaves no mark
// for a later start to undo the next save with, and keeps the copy only
// when the file may hold part of each list.
struct FailedWrite {
    std::string name;
    std::function<void()> fault;
    std::string told;
    bool copyKept;
};

void PrintTo(const FailedWrite& c, std::ostream* out) {
    *out << c.name;
}

const std::string KeptEarlier = "The list shows the change; the file keeps its earlier content.";

const FailedWrite FailedWrites[] = {
    {"no_room", [] { FailWin32Calls(Win32Call::Reserve, 1, 1, ERROR_DISK_FULL, "ziplog.ini"); },
     "(" + SystemWords(ERROR_DISK_FULL) + ").\n" + KeptEarlier, false},
    {"a_write_written_back",
     [] { FailWin32Calls(Win32Call::Write, 1, 1, ERROR_WRITE_FAULT, "ziplog.ini"); }, KeptEarlier,
     false},
    {"the_cut_written_back",
     [] { FailWin32Calls(Win32Call::Cut, 1, 1, ERROR_WRITE_FAULT, "ziplog.ini"); }, KeptEarlier,
     false},
    {"a_write_and_its_write_back",
     [] { FailWin32Calls(Win32Call::Write, 1, 1000, ERROR_WRITE_FAULT, "ziplog.ini"); },
     "the file may hold part of it and part of its earlier content.\nA copy of it as it was "
     "before this save is kept as \"ziplog.ini.bak\".",
     true},
    {"read_only_since_the_start",
     [] { SetFileAttributesW(L"ziplog.ini", FILE_ATTRIBUTE_READONLY); }, "read-only", false},
};

class FailedWriteOver : public testing::TestWithParam<FailedWrite>, protected FormInFolder {};

TEST_P(FailedWriteOver, IsToldAndLeavesNoMark) {
    const FailedWrite& c = GetParam();
    MakeHardLinkedCatalogue();
    form.Form_Load();
    c.fault();
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();
    DisarmWin32Faults();
    SetFileAttributesW(L"ziplog.ini", FILE_ATTRIBUTE_NORMAL);

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr(c.told));
    EXPECT_FALSE(HasMark()) << FolderListing(".");
    EXPECT_EQ(fs::exists("ziplog.ini.bak"), c.copyKept);
    if (!c.copyKept) {
        EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWriteOver, testing::ValuesIn(FailedWrites));

// Another program writing the file, holding it without sharing its writing,
// is waited for a little while and then told as such; the file stays as it
// was.
TEST(WriteOver, WhileASecondWriterHoldsTheFileIsToldAndChangesNothing) {
    FormInFolder tarnwell;
    MakeHardLinkedCatalogue();
    tarnwell.form.Form_Load();
    const HANDLE writer = CreateFileW(L"ziplog.ini", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    tarnwell.runtime.answers = {"c.zip", "C"};
    tarnwell.form.Command1_Click();
    CloseHandle(writer);

    ASSERT_EQ(tarnwell.runtime.messages.size(), 1u);
    EXPECT_THAT(tarnwell.runtime.messages[0],
                HasSubstr("(another program has the file open and does not let it be written "
                          "over).\n" +
                          KeptEarlier));
    EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    EXPECT_FALSE(HasMark());
}

} // namespace
