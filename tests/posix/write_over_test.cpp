// The real write over a catalogue where it is (a hard-linked one, or one of
// another user's that a group member saves), through a shim on the C library
// that kills the saving process at each instant of the write, or fails one
// of its calls. A killed save never leaves a torn catalogue behind: the next
// start puts the whole list back from the copy, and says so.
#include "platform/file_system.h"
#include "platform/posix/file_names.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/ended_process.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/kill_points.h"
#include "tests/support/nobody.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}, {"Bee", "bee.zip"}});
const std::string SecondName = "other/ziplog.ini";
constexpr uid_t Daemon = 1; // a system account that owns nothing of the test's

bool HasMark(const std::string& folder) {
    return FolderListing(folder).find(".tarnwell-unfinished-") != std::string::npos;
}

// Whose catalogue is written over where it is.
enum class WrittenOver {
    HardLinked,   // the user's own, with a second name in another folder
    GroupMembers, // another account's, which the group may write, saved by a member
};

const char* NameOf(WrittenOver path) {
    return path == WrittenOver::HardLinked ? "hard_linked" : "group_members";
}

// Puts the catalogue in the current folder as that path has it.
void MakeCatalogue(WrittenOver path) {
    WriteBytes("ziplog.ini", StartLog);
    if (path == WrittenOver::HardLinked) {
        fs::create_directory("other");
        fs::create_hard_link("ziplog.ini", SecondName);
        return;
    }
    const Nobody nobody;
    ASSERT_EQ(chown(".", nobody.user, nobody.group), 0);
    ASSERT_EQ(chown("ziplog.ini", Daemon, nobody.group), 0);
    ASSERT_EQ(chmod("ziplog.ini", 0664), 0);
}

// Runs body in a child process, as the group member where that path needs
// one; the child's exit status, or the signal that ended it.
int InChild(WrittenOver path, const std::function<int()>& body) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (path == WrittenOver::GroupMembers) {
            const Nobody nobody;
            if (setgroups(0, nullptr) != 0 || setgid(nobody.group) != 0 ||
                setuid(nobody.user) != 0) {
                _exit(90);
            }
        }
        const int status = body();
        std::fflush(stdout);
        _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
}
constexpr int KilledBySigkill = 1000 + SIGKILL;

// The change that a killed save was making.
struct Change {
    const char* name;
    std::function<void(FormOnRealFiles&)> make;
};

const Change AnAdd{"an_add", [](FormOnRealFiles& tarnwell) {
                       tarnwell.runtime.answers = {"c.zip", "C"};
                       tarnwell.form.Command1_Click();
                   }};
const Change ADelete{"a_delete", [](FormOnRealFiles& tarnwell) {
                         tarnwell.runtime.selectedRow = 0;
                         tarnwell.form.Command2_Click();
                     }};

struct KillCase {
    KillPoint point;
    Change change;
    bool fileWholeWhenKilled; // the old list still, before any start puts it back
};

const KillCase KillCases[] = {
    {KillPoint::AfterReservation, AnAdd, true},
    {KillPoint::HalfwayThroughWrite, ADelete, false},
    {KillPoint::BeforeCut, ADelete, false},
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << NameOf(c.point) << " during " << c.change.name;
}

void PrintTo(WrittenOver path, std::ostream* out) {
    *out << NameOf(path);
}

class KilledWriteOver : public testing::TestWithParam<std::tuple<KillCase, WrittenOver>> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == WrittenOver::GroupMembers && geteuid() != 0) {
            GTEST_SKIP() << "another account's catalogue is made only by root";
        }
    }
    TemporaryFolder folder;
};

TEST_P(KilledWriteOver, LeavesTheWholeListThatTheNextStartPutsBackAndTells) {
    const KillCase& c = std::get<0>(GetParam());
    const WrittenOver path = std::get<1>(GetParam());
    MakeCatalogue(path);
    const int killed = InChild(path, [&] {
        FormOnRealFiles tarnwell;
        tarnwell.form.Form_Load();
        KillAt(c.point, "ziplog.ini");
        c.change.make(tarnwell);
        Disarm();
        std::printf("the save was never killed; messages: %zu\n", tarnwell.runtime.messages.size());
        return 0;
    });
    ASSERT_EQ(killed, KilledBySigkill);
    if (c.fileWholeWhenKilled) {
        EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog) << "the reservation changed the file";
    } else {
        EXPECT_NE(ReadBytes("ziplog.ini"), StartLog) << "not killed mid-write";
    }
    ASSERT_TRUE(HasMark(".")) << FolderListing(".");

    std::vector<std::string> messages;
    std::vector<std::string> rows;
    ASSERT_EQ(InChild(path,
                      [&] {
                          FormOnRealFiles next;
                          next.form.Form_Load();
                          const std::vector<std::string> told =
                              next.runtime.MessagesBesidesWhoseFile();
                          EXPECT_EQ(told.size(), 1u);
                          for (const std::string& message : told) {
                              EXPECT_THAT(message, HasSubstr("It holds the whole list again as it "
                                                             "was before that save, from the copy "
                                                             "kept as \"ziplog.ini.bak\"."));
                          }
                          EXPECT_THAT(next.runtime.rows, ElementsAre("A", "Bee"));
                          if (!testing::Test::HasFailure()) {
                              return 0;
                          }
                          for (const std::string& message : next.runtime.messages) {
                              std::printf("message at the next start: %s\n", message.c_str());
                          }
                          return 1;
                      }),
              0);
    EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), StartLog);
    EXPECT_FALSE(HasMark(".")) << FolderListing(".");
    if (path == WrittenOver::HardLinked) {
        EXPECT_TRUE(fs::equivalent("ziplog.ini", SecondName));
    } else {
        struct stat status {};
        ASSERT_EQ(stat("ziplog.ini", &status), 0);
        EXPECT_EQ(status.st_uid, Daemon) << "put back as a new file";
    }
}

std::string KillCaseName(const testing::TestParamInfo<KilledWriteOver::ParamType>& info) {
    const KillCase& c = std::get<0>(info.param);
    return std::string(NameOf(c.point)) + "_during_" + c.change.name + "_" +
           NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledWriteOver,
                         testing::Combine(testing::ValuesIn(KillCases),
                                          testing::Values(WrittenOver::HardLinked,
                                                          WrittenOver::GroupMembers)),
                         KillCaseName);

// A mark of an unfinished write that a start finds, and whether it puts the
// file back from it: only a mark of this machine's ended process, made by a
// save (owned by the user, or by the catalogue's owner), for a backup of
// this very file.
struct FoundMark {
    std::string name;
    std::string madeFor;
    std::function<std::string()> process;
    std::string machine;
    bool putBack;
    bool copyNameGone = false; // the copy's own name was removed since
    // The next free backup name, which keeps what the file held (a later
    // save) before it is put back.
    std::string currentKeptAs = "ziplog.ini.1.bak";
};

void PrintTo(const FoundMark& c, std::ostream* out) {
    *out << c.name;
}

const auto Ended = [] { return std::to_string(EndedProcess()); };
const auto Running = [] { return std::to_string(getpid()); };
const std::string Later = ZipLogText("ark", {{"A", "a.zip"}, {"Bee", "bee.zip"}, {"C", "c.zip"}});

const FoundMark FoundMarks[] = {
    {"of_an_ended_save", "ziplog.ini.bak", Ended, ThisMachine(), true},
    {"of_an_ended_save_whose_copy_was_renamed_since", "ziplog.ini.bak", Ended, ThisMachine(), true,
     true},
    {"of_a_numbered_backup", "ziplog.ini.3.bak", Ended, ThisMachine(), true, false,
     "ziplog.ini.bak"},
    {"of_a_save_still_running", "ziplog.ini.bak", Running, ThisMachine(), false},
    {"of_another_machine", "ziplog.ini.bak", Ended, "another-machine", false},
    {"made_for_the_file_itself", "ziplog.ini", Ended, ThisMachine(), false},
    {"made_for_another_file", "other.ini.bak", Ended, ThisMachine(), false},
};

class MarkAtStart : public testing::TestWithParam<FoundMark>, protected FormInFolder {};

TEST_P(MarkAtStart, PutsTheFileBackOnlyFromAnEndedSaveOfThisMachine) {
    const FoundMark& c = GetParam();
    WriteBytes("ziplog.ini", Later);
    const std::string mark = "." + c.madeFor + ".tarnwell-unfinished-" + c.machine + "-" +
                             c.process() + "-0123456789abcdef";
    WriteBytes(mark, StartLog);
    if (!c.copyNameGone && c.madeFor != "ziplog.ini") {
        fs::create_hard_link(mark, c.madeFor);
    }
    form.Form_Load();

    if (c.putBack) {
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0], HasSubstr("from the copy kept as \"" + c.madeFor + "\""));
        EXPECT_THAT(runtime.messages[0],
                    HasSubstr("What it held until now (a save made since, perhaps) is kept as \"" +
                              c.currentKeptAs + "\"."));
        EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
        EXPECT_EQ(ReadBytes(c.madeFor), StartLog);
        EXPECT_EQ(ReadBytes(c.currentKeptAs), Later) << "the later save is lost";
        EXPECT_FALSE(fs::exists(mark));
    } else {
        EXPECT_EQ(ReadBytes("ziplog.ini"), Later);
        EXPECT_TRUE(fs::exists(mark)) << "a mark that is not this start's went";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkAtStart, testing::ValuesIn(FoundMarks));

// A file that cannot be put back (made read-only since) is told, naming the
// copy that holds the whole list; the mark goes all the same, so that no
// later start undoes a later save with it.
TEST(MarkAtStart, ThatCannotBePutBackIsToldNamingTheCopy) {
    FormInFolder tarnwell;
    WriteBytes("ziplog.ini", Later);
    fs::permissions("ziplog.ini", fs::perms::owner_read);
    const std::string mark = ".ziplog.ini.bak.tarnwell-unfinished-" + ThisMachine() + "-" +
                             std::to_string(EndedProcess()) + "-0123456789abcdef";
    WriteBytes(mark, StartLog);
    fs::create_hard_link(mark, "ziplog.ini.bak");
    tarnwell.form.Form_Load();

    ASSERT_FALSE(tarnwell.runtime.messages.empty());
    EXPECT_THAT(tarnwell.runtime.messages[0],
                HasSubstr("could not be put back as it was (it is read-only): it may hold part of "
                          "two lists. The whole list as it was before that save is kept as "
                          "\"ziplog.ini.bak\"."));
    EXPECT_EQ(ReadBytes("ziplog.ini"), Later);
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), StartLog);
    EXPECT_FALSE(fs::exists(mark));
}

// A mark found while another Tarnwell holds the writers' lock is not put
// back: that save may be writing the file right now. The copy is kept and
// named, and the mark goes, so that no later start undoes that save.
TEST(MarkAtStart, FoundWhileAnotherTarnwellSavesIsLeftToThatSave) {
    FormInFolder tarnwell;
    WriteBytes("ziplog.ini", Later);
    const std::string mark = ".ziplog.ini.bak.tarnwell-unfinished-" + ThisMachine() + "-" +
                             std::to_string(EndedProcess()) + "-0123456789abcdef";
    WriteBytes(mark, StartLog);
    fs::create_hard_link(mark, "ziplog.ini.bak");
    const std::unique_ptr<FileSystem> other = CreateFileSystem();
    const SaveLockRequest held = other->LockForSaving("ziplog.ini", std::chrono::milliseconds(0));
    ASSERT_EQ(held.outcome, SaveLockRequest::Outcome::Held) << held.problem;
    tarnwell.form.Form_Load();

    ASSERT_FALSE(tarnwell.runtime.messages.empty());
    EXPECT_THAT(
        tarnwell.runtime.messages[0],
        HasSubstr("could not be put back as it was (another program held its writers' lock)"));
    EXPECT_EQ(ReadBytes("ziplog.ini"), Later);
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), StartLog);
    EXPECT_FALSE(fs::exists(mark));
}

// What the file holds may be a later save of a program that takes no lock:
// when it cannot be kept as a backup, the file is not put back, and the
// copy is named all the same.
TEST(MarkAtStart, IsNotPutBackWhenWhatTheFileHoldsCannotBeKept) {
    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
    WriteBytes("ziplog.ini", Later);
    const std::string mark = ".ziplog.ini.bak.tarnwell-unfinished-" + ThisMachine() + "-" +
                             std::to_string(EndedProcess()) + "-0123456789abcdef";
    WriteBytes(mark, StartLog);
    fs::create_hard_link(mark, "ziplog.ini.bak");
    files.newFilesFail = true;
    form.Form_Load();

    ASSERT_FALSE(runtime.messages.empty());
    EXPECT_THAT(runtime.messages[0],
                HasSubstr("could not be kept as a backup (no space left on device), so it is left "
                          "as it is. The whole list as it was before that save is kept as "
                          "\"ziplog.ini.bak\"."));
    EXPECT_EQ(ReadBytes("ziplog.ini"), Later);
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), StartLog);
    EXPECT_FALSE(fs::exists(mark));
}

// A mark that a save holding the writers' lock finds is of a write that
// no longer runs: the save ends it, keeping the copy as a backup, so that
// the start of the machine that left it never puts that copy back over
// this save. A mark of a save still running stays.
struct MarkAtSave {
    const char* name;
    std::string machine;
    std::function<std::string()> process;
    bool ended;
};

void PrintTo(const MarkAtSave& c, std::ostream* out) {
    *out << c.name;
}

const MarkAtSave MarksAtSave[] = {
    {"of_another_machine", "another-machine", Ended, true},
    {"of_an_ended_save_of_this_machine", ThisMachine(), Ended, true},
    {"of_a_save_still_running", ThisMachine(), Running, false},
};

class MarkFoundBySave : public testing::TestWithParam<MarkAtSave>, protected FormInFolder {};

TEST_P(MarkFoundBySave, EndsItSoThatNoStartUndoesTheSave) {
    const MarkAtSave& c = GetParam();
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    const std::string mark = ".ziplog.ini.bak.tarnwell-unfinished-" + c.machine + "-" +
                             c.process() + "-0123456789abcdef";
    WriteBytes(mark, ZipLogText("ark", {{"Old", "old.zip"}}));
    fs::create_hard_link(mark, "ziplog.ini.bak");
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();
    ASSERT_EQ(ReadBytes("ziplog.ini"), Later);

    if (!c.ended) {
        EXPECT_TRUE(fs::exists(mark));
        return;
    }
    EXPECT_FALSE(fs::exists(mark)) << FolderListing(".");
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), ZipLogText("ark", {{"Old", "old.zip"}}));
    EXPECT_THAT(runtime.messages, testing::Contains(HasSubstr(
                                      "An earlier save of \"ziplog.ini\" was cut short "
                                      "while it wrote over the file. The whole list as it "
                                      "was before that save is kept as \"ziplog.ini.bak\".")));
    // The next start of the machine that left the mark.
    const std::unique_ptr<FileSystem> next = CreateFileSystem();
    EXPECT_FALSE(next->PutBackUnfinishedWrite("ziplog.ini", [] { return KeptBackup{}; }));
    EXPECT_EQ(ReadBytes("ziplog.ini"), Later) << "put back over a later save";
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkFoundBySave, testing::ValuesIn(MarksAtSave));

// On a share every listing of the folder is a wait: a start lists it once,
// for what a killed save left and for a mark to put back, and a save once,
// however many marks it ends.
TEST(FolderListings, AreOneAStartAndOneASaveWhateverTheyFind) {
    FormInFolder tarnwell;
    const std::string ended = std::to_string(EndedProcess());
    WriteBytes("ziplog.ini", Later);
    const std::string debris =
        ".ziplog.ini.tarnwell-save-" + ThisMachine() + "-" + ended + "-0123456789abcdef";
    WriteBytes(debris, "half a save");
    const std::string mark =
        ".ziplog.ini.bak.tarnwell-unfinished-" + ThisMachine() + "-" + ended + "-0123456789abcdef";
    WriteBytes(mark, StartLog);
    fs::create_hard_link(mark, "ziplog.ini.bak");

    int before = FolderListings();
    tarnwell.form.Form_Load();
    EXPECT_EQ(FolderListings() - before, 1) << "listings of the folder at the start";
    EXPECT_FALSE(fs::exists(debris));
    EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    EXPECT_FALSE(fs::exists(mark));

    const std::vector<std::string> copies = {"ziplog.ini.5.bak", "ziplog.ini.6.bak"};
    std::vector<std::string> marks;
    for (const std::string& copy : copies) {
        marks.push_back("." + copy + ".tarnwell-unfinished-another-machine-4242-0123456789abcdef");
        WriteBytes(marks.back(), ZipLogText("ark", {{"Old", "old.zip"}}));
        fs::create_hard_link(marks.back(), copy);
    }
    tarnwell.runtime.answers = {"c.zip", "C"};
    before = FolderListings();
    tarnwell.form.Command1_Click();
    EXPECT_EQ(FolderListings() - before, 1) << "listings of the folder by the save";
    EXPECT_EQ(ReadBytes("ziplog.ini"), Later);
    for (std::size_t at = 0; at < copies.size(); ++at) {
        EXPECT_FALSE(fs::exists(marks[at])) << FolderListing(".");
        EXPECT_EQ(ReadBytes(copies[at]), ZipLogText("ark", {{"Old", "old.zip"}}));
        EXPECT_THAT(tarnwell.runtime.messages,
                    testing::Contains(HasSubstr("is kept as \"" + copies[at] + "\".")));
    }
}

TEST(MarkAtStart, OfAStrangerIsLeftAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a stranger's file is made only by root";
    }
    FormInFolder tarnwell;
    WriteBytes("ziplog.ini", Later);
    WriteBytes("ziplog.ini.bak", StartLog);
    const std::string mark = ".ziplog.ini.bak.tarnwell-unfinished-" + ThisMachine() + "-" +
                             std::to_string(EndedProcess()) + "-0123456789abcdef";
    fs::create_hard_link("ziplog.ini.bak", mark);
    ASSERT_EQ(chown(mark.c_str(), Daemon, Daemon), 0);
    tarnwell.form.Form_Load();

    EXPECT_EQ(ReadBytes("ziplog.ini"), Later);
    EXPECT_TRUE(fs::exists(mark));
}

// A write over the file that fails says what the file holds, leaves no mark
// for a later start to undo the next save with, and keeps the copy only
// when the file may hold part of each list.
struct FailedCall {
    std::string name;
    ShimCall call;
    int first;
    int count;
    int error;
    std::string told;
    bool copyKept;
};

void PrintTo(const FailedCall& c, std::ostream* out) {
    *out << c.name;
}

const std::string KeptEarlier = "The list shows the change; the file keeps its earlier content.";
const FailedCall FailedCalls[] = {
    {"no_room", ShimCall::Reserve, 1, 1, ENOSPC, "(No space left on device).\n" + KeptEarlier,
     false},
    {"a_write_written_back", ShimCall::Write, 1, 1, EIO, "(Input/output error).\n" + KeptEarlier,
     false},
    {"the_cut_written_back", ShimCall::Cut, 1, 1, EIO, "(Input/output error).\n" + KeptEarlier,
     false},
    {"a_write_and_its_write_back", ShimCall::Write, 1, 1000, EIO,
     "the file may hold part of it and part of its earlier content.\nA copy of it as it was "
     "before this save is kept as \"ziplog.ini.bak\".",
     true},
};

class FailedWriteOver : public testing::TestWithParam<FailedCall>, protected FormInFolder {};

TEST_P(FailedWriteOver, IsToldAndLeavesNoMark) {
    const FailedCall& c = GetParam();
    MakeCatalogue(WrittenOver::HardLinked);
    form.Form_Load();
    FailCalls(c.call, c.first, c.count, c.error, "ziplog.ini");
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();
    Disarm();

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr(c.told));
    EXPECT_FALSE(HasMark(".")) << FolderListing(".");
    EXPECT_EQ(fs::exists("ziplog.ini.bak"), c.copyKept);
    if (!c.copyKept) {
        EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWriteOver, testing::ValuesIn(FailedCalls));

// A file system that offers no locks (NFS without its lock service) is saved
// as it was before the lock existed; any other failure of the lock is told,
// and nothing written.
struct FailedLock {
    std::string name;
    int error;
    std::string told; // none when it saved
};

void PrintTo(const FailedLock& c, std::ostream* out) {
    *out << c.name;
}

const FailedLock FailedLocks[] = {
    {"no_lock_service", ENOLCK, ""},
    {"no_locks_at_all", EOPNOTSUPP, ""},
    {"an_input_output_error", EIO,
     "(it cannot be locked against other writers: Input/output error)"},
};

class LockThatFails : public testing::TestWithParam<FailedLock>, protected FormInFolder {};

TEST_P(LockThatFails, SavesWithoutItOnlyWhereThereAreNoLocks) {
    const FailedLock& c = GetParam();
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    FailCalls(ShimCall::Lock, 1, 1000, c.error, "ziplog.ini");
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();
    Disarm();

    if (c.told.empty()) {
        EXPECT_THAT(runtime.messages, testing::IsEmpty());
        EXPECT_EQ(ReadBytes("ziplog.ini"),
                  ZipLogText("ark", {{"A", "a.zip"}, {"Bee", "bee.zip"}, {"C", "c.zip"}}));
    } else {
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0], HasSubstr(c.told));
        EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LockThatFails, testing::ValuesIn(FailedLocks));

// A catalogue made read-only after the start is never written over, even by
// root, whom the file's mode alone would not stop.
TEST(WriteOver, OfAFileMadeReadOnlySinceTheStartIsRefused) {
    FormInFolder tarnwell;
    MakeCatalogue(WrittenOver::HardLinked);
    tarnwell.form.Form_Load();
    fs::permissions("ziplog.ini", fs::perms::owner_read | fs::perms::group_read);
    tarnwell.runtime.answers = {"c.zip", "C"};
    tarnwell.form.Command1_Click();

    ASSERT_EQ(tarnwell.runtime.messages.size(), 1u);
    EXPECT_THAT(tarnwell.runtime.messages[0], HasSubstr("read-only"));
    EXPECT_EQ(ReadBytes("ziplog.ini"), StartLog);
    EXPECT_EQ(FolderListing("."), "other\nziplog.ini\n");
}

} // namespace
