/*
 * Breaks the loading and saving of ziplog.ini on real files and checks both what the user is told
 * and what stays on disk. Tables of faults feed the parameterised tests, which compare the
 * folder's state around a failed save and match the message against the fault's reason. The other
 * tests take up links, modes, owners, a full disk, leftovers of cut-short saves and savers killed
 * at random moments. A scripted runtime supplies the answers and records messages and questions,
 * while a few tests call ReplaceWhole directly. Tests in which permissions must deny access run as
 * an unprivileged user, because root passes such checks; those that need root skip without it.
 */
#include "catalogue/zip_log_format.h"
#include "platform/posix/file_names.h"
#include "tests/support/ended_process.h"
#include "tests/support/form1_probe.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/unprivileged.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

// These 19 bytes are already in the form a save writes: the zip program, then a name line and a
// path line per entry, with CRLF ends. Loading them therefore causes no rewrite, and a later save
// comes from the change the test makes.
const std::string OldLog = "ark\r\nOld\r\nold.zip\r\n";

// Everything in the current folder, with the bytes of each plain file, to
// see that a failed save changed and left nothing.
std::string FolderState() {
    std::string state = FolderListing(".");
    for (const auto& entry : fs::directory_iterator(".")) {
        // A pipe is left to the listing, since opening one that nobody writes to would block the
        // test. The check follows links, so a link whose target is missing is not read either.
        if (entry.is_regular_file()) {
            state += entry.path().filename().string() + ": " + ReadBytes(entry.path()) + "\n";
        }
    }
    return state;
}

// One way to make a save fail, used in the order inject, save, reason, mend. The reason is a
// function because the path of the temporary folder is known only while the test runs.
struct SaveFault {
    std::string name;
    std::function<void()> inject;
    std::function<void()> mend;
    std::function<std::string()> reason; // as the message gives it, once injected
};

// Serves the faults whose message does not depend on the folder. The text is captured by value, so
// it outlives the temporary string that the table entry passes in.
std::function<std::string()> Reason(const std::string& reason) {
    return [reason] { return reason; };
}

// googletest finds this by argument-dependent lookup and prints the fault's name instead of the
// raw bytes of the object.
void PrintTo(const SaveFault& fault, std::ostream* out) {
    *out << fault.name;
}

// Carries the limit from inject to mend: the two lambdas capture nothing, so they can share it
// only through a variable at namespace scope.
rlimit savedFileSizeLimit;

// A fault must leave the folder listable, because FolderState walks it while the fault stands.
// Mending need not bring the old file back: the window still holds the entry Old, so the next save
// writes the whole list anew. The order of the entries matters too, as the start-up tests pick
// theirs by index.
const SaveFault SaveFaults[] = {
    {.name = "folder_named_ziplog_ini",
     .inject =
         [] {
             fs::remove("ziplog.ini");
             fs::create_directory("ziplog.ini");
         },
     .mend = [] { fs::remove("ziplog.ini"); },
     .reason = Reason("it is a folder")},
    {.name = "file_size_limit",
     .inject =
         [] {
             // By default this signal ends the process when a write passes the limit. Ignored, it
             // lets the write fail with EFBIG, which is the "File too large" of the message.
             std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
             rlimit tight = savedFileSizeLimit;
             // Eight bytes are fewer than any list saved here, 19 for the old one and 33 with New
             // added, so no whole list fits. Only the soft limit goes down; an unprivileged
             // process may raise it again up to the hard limit, which mend relies on.
             tight.rlim_cur = 8;
             setrlimit(RLIMIT_FSIZE, &tight);
         },
     .mend =
         [] {
             setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
             std::signal(SIGXFSZ, SIG_DFL);
         },
     .reason = Reason("File too large")},
    {.name = "link_into_a_missing_folder",
     .inject =
         [] {
             // Leaves a link whose target folder does not exist. Once mend creates that folder,
             // the next save can make the file through the link.
             fs::remove("ziplog.ini");
             fs::create_symlink("lists/ziplog.ini", "ziplog.ini");
         },
     .mend = [] { fs::create_directory("lists"); },
     .reason = Reason("No such file or directory")},
    {.name = "folder_not_writable",
     .inject = [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); },
     .mend = [] { fs::permissions(".", fs::perms::owner_all); },
     .reason = // The file could be written: the message says it is the folder that cannot.
     [] {
         return "the folder \"" + fs::canonical(".").string() +
                "\" cannot be written: Permission denied";
     }},
    // Never replaced by a plain file: what reads from the pipe would lose it.
    {.name = "named_pipe_named_ziplog_ini",
     .inject =
         [] {
             fs::remove("ziplog.ini");
             mkfifo("ziplog.ini", 0600);
         },
     .mend = [] { fs::remove("ziplog.ini"); },
     .reason = Reason("it is not a plain file")},
};

class FailedSave : public testing::TestWithParam<SaveFault>, protected FormInFolder {};

// Runs once per fault, in a fixture of its own. A failed save must change nothing on disk and give
// one message, and the pending change must reach the file once the fault is gone.
TEST_P(FailedSave, IsToldLeavesTheOldFileAndTheNextSaveTriesAgain) {
    AsUnprivilegedUser([this] {
        const SaveFault& fault = GetParam();
        WriteBytes("ziplog.ini", OldLog);
        // Loading comes before the fault, so the window knows the old list and the only thing left
        // to fail is the save.
        form.Form_Load();

        fault.inject();
        // Taken after inject, so that what the fault itself did to the folder does not count as a
        // change made by the save.
        const std::string before = FolderState();
        runtime.answers = {"new.zip", "New"};
        form.Command1_Click();
        const std::string after = FolderState();
        // Asked before mend, while the folder is still in the state the message was written for.
        const std::string reason = fault.reason();
        fault.mend();

        EXPECT_EQ(after, before);
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0],
                    HasSubstr("\"ziplog.ini\" could not be saved (" + reason + ")"));

        // No new change is made here: showing the list again is enough to retry the pending save.
        // The message count staying at 1 shows that the retry succeeds without a word.
        form.List1_Reshow();
        EXPECT_EQ(runtime.messages.size(), 1u);
        EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nOld\r\nold.zip\r\nNew\r\nnew.zip\r\n");
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSave, testing::ValuesIn(SaveFaults));

// A change that no save can keep, where there is no file at all: the
// messages speak of no earlier content, after the change and at Close.
struct NoFileToKeep {
    // Unlike SaveFault this has no mend, because the test ends with the fault still in place and
    // expects no later save to succeed.
    std::string name;
    std::function<void()> before;        // before the window loads
    std::function<void()> inject;        // after it has
    std::function<std::string()> reason; // as the message gives it, once injected
};

void PrintTo(const NoFileToKeep& fault, std::ostream* out) {
    *out << fault.name;
}

const NoFileToKeep NoFilesToKeep[] = {
    {.name = "the_folder_is_gone",
     .before = [] { WriteBytes("ziplog.ini", OldLog); },
     .inject = [] { fs::remove_all(fs::current_path()); },
     .reason = Reason("No such file or directory")},
    {.name = "no_file_yet_in_a_folder_not_writable",
     .before = [] {},
     .inject = [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); },
     .reason =
         [] {
             return "the folder \"" + fs::canonical(".").string() +
                    "\" cannot be written: Permission denied";
         }},
};

class NothingToKeep : public testing::TestWithParam<NoFileToKeep>, protected FormInFolder {};

// The add fails and gives the one message; Close then tries in vain and asks a question instead of
// giving a second message. Both texts are compared whole, so a promise that the file keeps its
// earlier content would fail the test.
TEST_P(NothingToKeep, IsToldThatNoFileHoldsTheList) {
    AsUnprivilegedUser([this] {
        const NoFileToKeep& fault = GetParam();
        fault.before();
        form.Form_Load();
        const std::string reason = fault.reason(); // while the folder is there to be named
        fault.inject();
        runtime.answers = {"new.zip", "New"};
        form.Command1_Click();
        form.Command4_Click();

        EXPECT_EQ(runtime.messages,
                  std::vector<std::string>{"\"ziplog.ini\" could not be saved (" + reason +
                                           ").\nThe list shows the change; no file holds the "
                                           "list."});
        EXPECT_EQ(runtime.questions,
                  std::vector<std::string>{"\"ziplog.ini\" could not be saved (" + reason +
                                           "), so the list shows a change that no file holds."
                                           "\nClose Tarnwell anyway, and lose that change?"});
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, NothingToKeep, testing::ValuesIn(NoFilesToKeep));

// The user changed nothing at start: the rewrite of a file in another form
// fails without a word about a change.
class FailedStartUpRewrite : public testing::TestWithParam<SaveFault>, protected FormInFolder {};

// Here the fault comes before the load, since it is the load itself that writes. The entry must
// still be shown: a failed rewrite does not stop the file from being read.
TEST_P(FailedStartUpRewrite, IsToldAsARewriteAndTheFileKeepsItsContent) {
    AsUnprivilegedUser([this] {
        const SaveFault& fault = GetParam();
        // Bare LF line ends differ from the CRLF that a save writes, which is what makes the start
        // rewrite a file whose entries are otherwise fine.
        WriteBytes("ziplog.ini", "ark\nOld\nold.zip\n");
        fault.inject();
        const std::string before = FolderState();
        form.Form_Load();
        const std::string after = FolderState();
        const std::string reason = fault.reason();
        fault.mend();

        EXPECT_EQ(after, before);
        EXPECT_EQ(runtime.rows, std::vector<std::string>{"Old"});
        EXPECT_EQ(runtime.messages,
                  std::vector<std::string>{"\"ziplog.ini\" could not be rewritten at start (" +
                                           reason +
                                           ").\nThe file keeps its content; the next change "
                                           "tries to save again."});
    });
}

// Picks file_size_limit and folder_not_writable, the two faults that leave the old file there to
// be read. The others remove ziplog.ini, so there would be no content to rewrite. A new entry put
// in front of these in SaveFaults shifts the indexes.
INSTANTIATE_TEST_SUITE_P(Faults, FailedStartUpRewrite,
                         testing::Values(SaveFaults[1], SaveFaults[3]));

// Something at ziplog.ini that the load cannot read; make runs before the window loads. The reason
// is plain text, as none of these messages names the folder.
struct UnreadableLog {
    std::string name;
    std::function<void()> make;
    std::string reason;
};

void PrintTo(const UnreadableLog& log, std::ostream* out) {
    *out << log.name;
}

const UnreadableLog UnreadableLogs[] = {
    {.name = "a_folder",
     .make = [] { fs::create_directory("ziplog.ini"); },
     .reason = "it is a folder"},
    {.name = "a_pipe",
     .make = [] { mkfifo("ziplog.ini", 0600); },
     .reason = "it is not a plain file"},
    {.name = "no_read_permission",
     .make =
         [] {
             WriteBytes("ziplog.ini", OldLog);
             fs::permissions("ziplog.ini", fs::perms::none);
         },
     .reason = "permission denied"},
};

class UnreadableAtStart : public testing::TestWithParam<UnreadableLog>, protected FormInFolder {};

// A list that was never read must not be overwritten by the empty one in the window. So the load
// gives one message and falls back to the default zip program, and a later attempt to save is
// refused with a second message while the folder stays as it was.
TEST_P(UnreadableAtStart, IsToldAndNeverReplacedDuringTheRun) {
    AsUnprivilegedUser([this] {
        GetParam().make();
        const std::string before = FolderState();
        form.Form_Load();

        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0],
                    HasSubstr("\"ziplog.ini\" could not be read (" + GetParam().reason + ")"));
        EXPECT_THAT(runtime.rows, testing::IsEmpty());
        EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipProgram, Catalogue::DefaultZipProgram);

        // Brings on a save attempt without any prompt, so the second message can only come from
        // the refusal.
        form.List1_Reshow();
        ASSERT_EQ(runtime.messages.size(), 2u);
        EXPECT_THAT(runtime.messages[1], HasSubstr("This change cannot be saved"));
        EXPECT_EQ(FolderState(), before);
    });
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableAtStart, testing::ValuesIn(UnreadableLogs));

// ReplaceWhole reports success as an empty optional. The mode, 0640, must survive the replacement,
// the link must stay a link, and the listing of lists/ shows that no temporary file is left beside
// the target.
TEST(SavePermissions, AnExistingFileKeepsItsModeAndALinkKeepsPointingAtItsTarget) {
    TemporaryFolder folder;
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    fs::create_directory("lists");
    WriteBytes("lists/mine.ini", OldLog);
    fs::permissions("lists/mine.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("lists/mine.ini", "ziplog.ini");

    EXPECT_EQ(files->ReplaceWhole("ziplog.ini", "new\r\n"), std::nullopt);

    EXPECT_TRUE(fs::is_symlink("ziplog.ini"));
    EXPECT_EQ(ReadBytes("lists/mine.ini"), "new\r\n");
    EXPECT_EQ(fs::status("lists/mine.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderListing("lists"), "mine.ini\n");
}

// Each link of a chain names its target from its own folder, not from the
// current one: "../shared/real.ini" in lists/ is shared/real.ini here.
TEST(SavePermissions, ARelativeChainOfLinksIsFollowedFromEachLinksOwnFolder) {
    TemporaryFolder folder;
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    fs::create_directories("lists");
    fs::create_directories("shared");
    WriteBytes("shared/real.ini", OldLog);
    fs::create_symlink("../shared/real.ini", "lists/mine.ini");
    fs::create_symlink("lists/mine.ini", "ziplog.ini");
    // Where "../shared/real.ini" would lead if it were resolved from the current folder, one level
    // too high. It must not exist beforehand, or the check at the end would prove nothing.
    const fs::path besideTheFolder = folder.Path().parent_path() / "shared" / "real.ini";
    ASSERT_FALSE(fs::exists(besideTheFolder));

    // Loading through the same chain shows that reading and writing agree on which file the links
    // mean.
    FormOnRealFiles window;
    window.form.Form_Load();
    EXPECT_EQ(window.runtime.rows, std::vector<std::string>{"Old"});
    EXPECT_EQ(files->ReplaceWhole("ziplog.ini", "new\r\n"), std::nullopt);

    EXPECT_TRUE(fs::is_symlink("ziplog.ini"));
    EXPECT_TRUE(fs::is_symlink("lists/mine.ini"));
    EXPECT_EQ(ReadBytes("shared/real.ini"), "new\r\n");
    EXPECT_FALSE(fs::exists(besideTheFolder)) << "a link was read from the current folder";
    EXPECT_EQ(FolderListing("shared"), "real.ini\n");
}

// Nothing at start needs writing: the folder's permissions never come into it.
TEST(FolderNotWritable, ACatalogueAsWrittenOpensWithoutAWordAndIsNotTouched) {
    FormInFolder window;
    AsUnprivilegedUser([&] {
        WriteBytes("ziplog.ini", OldLog);
        // With the date set far back, even a rewrite with the same bytes would show as a newer
        // change time, which comparing contents could not tell.
        const auto longAgo = DateLongAgo("ziplog.ini");
        fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
        window.form.Form_Load();
        fs::permissions(".", fs::perms::owner_all);

        EXPECT_THAT(window.runtime.messages, testing::IsEmpty());
        EXPECT_EQ(window.runtime.rows, std::vector<std::string>{"Old"});
        EXPECT_EQ(fs::last_write_time("ziplog.ini"), longAgo);
    });
}

// A real full disk: a small tmpfs of its own, which only root may mount.
class FullDisk : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        }
        fs::create_directory("disk");
        // The 64 KB size lets a few blocks fill the disk. The test then works inside the mount, so
        // that the catalogue and whatever a save creates beside it draw on the same small space.
        if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k,mode=0700") != 0) {
            GTEST_SKIP() << "no tmpfs could be mounted here: " << std::strerror(errno);
        }
        mounted_ = true;
        fs::current_path("disk");
    }
    // Runs even when SetUp skipped, hence the flag. The current folder has to leave the mount
    // first, and the detaching unmount works even if something on it is still open, so that
    // folder_ can be removed afterwards.
    void TearDown() override {
        if (mounted_) {
            fs::current_path(folder_.Path());
            umount2("disk", MNT_DETACH);
        }
    }
    // Takes up every block that is left.
    static void FillTheDisk() {
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int written = 0;
             written < 1000 &&
             filler.write(block.data(), static_cast<std::streamsize>(block.size()));
             ++written) {
            // Flushing each block makes a full disk show in the stream's state, which ends the
            // loop at the next write. On 64 KB that comes after about 16 blocks, and the cap of
            // 1000 only bounds the loop.
            filler.flush();
        }
    }

    TemporaryFolder folder_;
    bool mounted_ = false;
};

// A change that could not be saved makes Close ask first. The answer no keeps the window open and
// the old file whole; after room is made, the same click saves the pending change and ends without
// asking again.
TEST_F(FullDisk, CloseAsksStayKeepsTheWindowAndOnceThereIsRoomCloseSavesAndEnds) {
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    Form1 form(runtime, *files);
    WriteBytes("ziplog.ini", OldLog);
    form.Form_Load();
    FillTheDisk();
    runtime.answers = {"new.zip", "New"};
    form.Command1_Click();
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr("could not be saved (No space left on device)"));

    runtime.yesOrNoAnswers = {false};
    form.Command4_Click();
    EXPECT_FALSE(runtime.ended);
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0], HasSubstr("No space left on device"));
    EXPECT_EQ(ReadBytes("ziplog.ini"), OldLog);

    // Frees the space without touching the list, so the save at Close has to write the change left
    // from the failed add.
    fs::remove("filler");
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended);
    EXPECT_EQ(runtime.questions.size(), 1u);
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nOld\r\nold.zip\r\nNew\r\nnew.zip\r\n");
}

// Written over where it is, a catalogue with a second name gets room for
// its new list first: when there is none, it stays as it was, whole.
TEST_F(FullDisk, AHardLinkedCatalogueStaysWholeWhenItsNewListFindsNoRoom) {
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    Form1 form(runtime, *files);
    // One block each: the catalogue, and the room its copy takes.
    const std::string log = "ark\r\nOld\r\n" + std::string(3000, 'o') + ".zip\r\n";
    WriteBytes("ziplog.ini", log);
    fs::create_hard_link("ziplog.ini", "second.ini");
    WriteBytes("room", std::string(4096, 'r'));
    form.Form_Load();
    // The order sets the free space exactly: the filler takes everything while "room" holds one
    // block, and removing "room" then frees that block alone. The copy fits in it, but the longer
    // list does not.
    FillTheDisk();
    fs::remove("room");
    // The old list is 3016 bytes and this entry adds 2011, giving 5027, which is more than one
    // block of 4096.
    runtime.answers = {std::string(2000, 'n') + ".zip", "New"}; // a second block's worth
    form.Command1_Click();

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr("(No space left on device)"));
    EXPECT_THAT(runtime.messages[0], HasSubstr("the file keeps its earlier content"));
    EXPECT_EQ(ReadBytes("second.ini"), log);
    EXPECT_EQ(FolderListing("."), "filler\nsecond.ini\nziplog.ini\n") << "the copy stayed";

    fs::remove("filler");
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    // The second add goes through, and its text is read by the other name. Had the save replaced
    // the file by a rename, second.ini would still hold the old list and the two names would no
    // longer be the same file.
    EXPECT_EQ(runtime.messages.size(), 1u) << runtime.messages.back();
    EXPECT_THAT(ReadBytes("second.ini"), HasSubstr(".zip\r\nB\r\nb.zip\r\n"));
    EXPECT_TRUE(fs::equivalent("ziplog.ini", "second.ini"));
}

class Backups : public testing::Test, protected FormInFolder {};

// The mode is 0600, so a backup made with ordinary default permissions could open a private list
// to other accounts.
TEST_F(Backups, AKeptCopyHasTheModeOfTheFileItCopies) {
    WriteBytes("ziplog.ini", OldLog);
    fs::permissions("ziplog.ini", fs::perms::owner_read | fs::perms::owner_write);
    form.Form_Load();
    // Not in Tarnwell's form: kept as a backup, not merged.
    WriteBytes("ziplog.ini", "ark\r\n\r\nTyped by hand\r\nhand.zip\r\n");
    runtime.answers = {"new.zip", "New"};
    form.Command1_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), "ark\r\n\r\nTyped by hand\r\nhand.zip\r\n");
    EXPECT_EQ(fs::status("ziplog.ini.bak").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

class Debris : public testing::Test, protected FormInFolder {};

// Sixteen lowercase hex digits, the shape the last part of a leftover's name must have. The tests
// vary it to keep names apart and to build names that must not match.
const std::string Random = "0123456789abcdef";

// What a save that was cut short leaves:
// ".NAME.tarnwell-save-MACHINE-PID-RANDOM".
std::string Leftover(const std::string& madeFor, const std::string& process,
                     const std::string& random = Random,
                     const std::string& machine = ThisMachine()) {
    return "." + madeFor + ".tarnwell-save-" + machine + "-" + process + "-" + random;
}

// A leftover goes only if every part of its name fits: a file this catalogue's saves make, this
// machine, a process that has ended and a well-formed random part. Entries in the kept set break
// one of these rules or follow another naming pattern. Names under lists/ count because the link
// leads there.
TEST_F(Debris, TemporaryFilesOfEndedSavesGoAtStartAndEverythingElseStays) {
    fs::create_directory("lists");
    WriteBytes("lists/mine.ini", OldLog);
    fs::create_symlink("lists/mine.ini", "ziplog.ini");
    const std::string ended = std::to_string(EndedProcess());
    // The test's own process stands for a save still at work, whose temporary file must not be
    // pulled away from it.
    const std::string running = std::to_string(getpid());
    const std::set<std::string> gone = {
        "lists/" + Leftover("mine.ini", ended),
        "lists/" + Leftover("mine.ini.bak", ended),
        Leftover("ziplog.ini.bak", ended, "ffffffffffffffff"),
        Leftover("ziplog.ini.12.bak", ended),
        Leftover("ziplog.ini." + Random + ".bak", ended), // a backup of a name of its own
        Leftover("ziplog.ini", ended, "0000000000000000"),
    };
    const std::set<std::string> kept = {
        "lists/" + Leftover("mine.ini", running), // its save is still running
        Leftover("ziplog.ini", running, "1111111111111111"),
        Leftover("ziplog.ini", ended, Random, "another-machine"),
        Leftover("ziplog.ini", ended, Random, "a.machine"), // no machine is named so
        Leftover("ziplog.ini", ended, Random, ""),
        Leftover("other.ini", ended),      // another file's
        Leftover("ziplog.ini.old", ended), // named by someone else
        Leftover("ziplog.ini.0.bak", ended),
        Leftover("ziplog.ini.01.bak", ended),
        Leftover("ziplog.ini.0123456789ABCDEF.bak", ended),
        Leftover("ziplog.ini", ended, "0123456789ABCDEF"),
        Leftover("ziplog.ini", ended, "0123456789abcde"),
        Leftover("ziplog.ini", "0" + ended),
        // A save of an earlier Tarnwell, whose name tells no machine.
        ".ziplog.ini.tarnwell-save-" + ended + "-1",
        "." + std::string("ziplog.ini.tarnwell-save-") + ended,
        ".ziplog.ini.new-" + ended + "-1",
        ".ziplog.ini.new-2024-05",
    };
    for (const std::string& name : gone) {
        WriteBytes(name, "half a catalogue");
    }
    for (const std::string& name : kept) {
        // Different bytes from the leftovers, so the later check shows that these files were
        // neither removed nor rewritten.
        WriteBytes(name, "the user's own");
    }
    // Not a plain file, though named like a leftover: a folder, and a link
    // to a file that is not the program's.
    WriteBytes("notes.txt", "the user's notes");
    // The name fits in every part, so only the kind of file can spare it. The same holds for the
    // folder below.
    const std::string linkName = Leftover("ziplog.ini", ended, "8888888888888888");
    fs::create_symlink("notes.txt", linkName);
    const std::string folderName = Leftover("ziplog.ini", ended, "9999999999999999");
    fs::create_directory(folderName);
    form.Form_Load();

    for (const std::string& name : gone) {
        // Looks at the name itself and not through it, so a link left behind would count as still
        // there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_EQ(ReadBytes(name), "the user's own") << name;
    }
    EXPECT_TRUE(fs::is_symlink(linkName));
    EXPECT_EQ(ReadBytes("notes.txt"), "the user's notes");
    EXPECT_TRUE(fs::is_directory(folderName));
    EXPECT_THAT(runtime.rows, testing::ElementsAre("Old"));
}

// Root saving another user's catalogue gives each new file that owner
// before the rename: a killed save's leftovers are that owner's, and go all
// the same. A third account's file of such a name stays.
TEST_F(Debris, LeftoversRootGaveTheCataloguesOwnerGoAtStart) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root gives a file another owner";
    }
    constexpr uid_t Owner = 1; // daemon and bin: accounts that own nothing here
    constexpr uid_t Third = 2;
    WriteBytes("ziplog.ini", OldLog);
    ASSERT_EQ(chown("ziplog.ini", Owner, Owner), 0);
    const std::string ended = std::to_string(EndedProcess());
    const std::string given = Leftover("ziplog.ini", ended);
    const std::string givenBackup = Leftover("ziplog.ini.bak", ended);
    // Differs from the first leftover only in its random part and, after the chown below, its
    // owner, so only the owner can be what keeps it.
    const std::string thirds = Leftover("ziplog.ini", ended, "ffffffffffffffff");
    for (const std::string& name : {given, givenBackup, thirds}) {
        WriteBytes(name, "half a catalogue");
    }
    ASSERT_EQ(chown(given.c_str(), Owner, Owner), 0);
    ASSERT_EQ(chown(givenBackup.c_str(), Owner, Owner), 0);
    ASSERT_EQ(chown(thirds.c_str(), Third, Third), 0);
    form.Form_Load();

    EXPECT_FALSE(fs::exists(given));
    EXPECT_FALSE(fs::exists(givenBackup));
    EXPECT_TRUE(fs::exists(thirds));
}

// Run by a user who is not root, a start clears that user's own leftovers
// and leaves root's: "owned by me" is not "owned by root".
TEST_F(Debris, AUsersStartLeavesRootsLeftovers) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root makes a file of root's beside the user's";
    }
    const std::string ended = std::to_string(EndedProcess());
    const std::string roots = Leftover("ziplog.ini", ended, "ffffffffffffffff");
    WriteBytes(roots, "half a catalogue");
    // The user's files are written inside this call and so belong to that user, while the
    // root-owned one was made before it. Deleting a file depends on the folder's permissions, not
    // the file's, so the program must compare owners itself.
    AsUnprivilegedUser([&] {
        const std::string own = Leftover("ziplog.ini", ended);
        WriteBytes("ziplog.ini", OldLog);
        WriteBytes(own, "half a catalogue");
        FormOnRealFiles tarnwell;
        tarnwell.form.Form_Load();

        EXPECT_FALSE(fs::exists(own));
        EXPECT_TRUE(fs::exists(roots));
    });
}

// Where root may not give a file another owner (a user namespace here, as
// on a share that maps root to nobody), a save of another user's catalogue
// writes over it where it is, so that it stays that user's.
TEST(RootWithoutChown, SavesAnotherUsersCatalogueInPlaceKeepingItsOwner) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root gives a file another owner";
    }
    TemporaryFolder folder;
    constexpr uid_t Owner = 1;
    WriteBytes("ziplog.ini", OldLog);
    ASSERT_EQ(chown("ziplog.ini", Owner, Owner), 0);
    // Root of the new namespace has no special power over a file whose owner is not mapped there.
    // Writing in place therefore needs the write permission for others.
    ASSERT_EQ(chmod("ziplog.ini", 0666), 0);
    struct stat before {};
    ASSERT_EQ(stat("ziplog.ini", &before), 0);
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths, so it does not run destructors such as that of
    // TemporaryFolder or go on into other tests. For the same reason it has to flush its output by
    // hand.
    if (child == 0) {
        // Root of a namespace of its own, where only root's own ids are mapped.
        const auto set = [](const char* file, const char* text) { std::ofstream(file) << text; };
        // Exit code 77 tells the parent to skip. After this call, each map line "0 0 1" maps one
        // id, 0 inside to 0 outside. The catalogue's owner, 1, has no number inside, so giving a
        // new file that owner must fail. Denying setgroups comes first, as the kernel can demand
        // it before a group map is written.
        if (unshare(CLONE_NEWUSER) != 0) {
            _exit(77);
        }
        set("/proc/self/setgroups", "deny");
        set("/proc/self/uid_map", "0 0 1");
        set("/proc/self/gid_map", "0 0 1");
        FormOnRealFiles tarnwell;
        tarnwell.form.Form_Load();
        tarnwell.runtime.answers = {"new.zip", "New"};
        tarnwell.form.Command1_Click();
        for (const std::string& message : tarnwell.runtime.messages) {
            std::printf("told: %s\n", message.c_str());
        }
        std::fflush(stdout);
        _exit(tarnwell.runtime.MessagesBesidesWhoseFile().empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no user namespace can be made here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save was not silent, as told above";
    struct stat after {};
    ASSERT_EQ(stat("ziplog.ini", &after), 0);
    EXPECT_EQ(after.st_uid, Owner);
    // A replacement by rename would bring a new inode, so an equal number shows that the old file
    // was written over.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nOld\r\nold.zip\r\nNew\r\nnew.zip\r\n");
}

class UnreadableArchive : public testing::Test, protected FormInFolder {};

// The archive exists but has no permissions at all. A double click must then launch nothing and
// give the same message as for a missing file.
TEST_F(UnreadableArchive, CountsAsMissing) {
    AsUnprivilegedUser([this] {
        WriteBytes("archive.zip", "PK\x03\x04");
        fs::permissions("archive.zip", fs::perms::none);
        WriteBytes("ziplog.ini", "ark\r\nA\r\narchive.zip\r\n");
        form.Form_Load();
        runtime.selectedRow = 0;
        form.List1_DblClick();
        EXPECT_TRUE(runtime.launches.empty());
        EXPECT_EQ(runtime.messages, std::vector<std::string>{"File doesn't exist!"});
    });
}

// Catalogues of very different sizes, so that a kill often lands mid-write.
std::vector<std::string> KillTrialLogs() {
    std::vector<std::string> logs;
    for (int entries : {1, 300, 1000}) {
        Catalogue catalogue;
        catalogue.ZipProgram = "ark" + std::to_string(entries);
        for (int slot = 0; slot < entries; ++slot) {
            // Each path ends in the number of entries, so lines of different logs differ and a mix
            // of two logs equals none of them. The sizes run from 217 bytes for one entry to about
            // 216,000 for 1000.
            catalogue.ZipEntries[slot] = {"name " + std::to_string(slot),
                                          std::string(200, 'p') + std::to_string(entries)};
        }
        logs.push_back(*WriteZipLog(catalogue));
    }
    return logs;
}

// A child process replaces the catalogue without pause until SIGKILL stops it at a random moment,
// which leaves it no chance to clean up. Whatever the moment, the file must equal one of the logs,
// byte for byte. It starts as logs[0], so a kill before the first save passes too.
TEST(KillTrials, AKilledSaveLeavesOneWholeCatalogueNeverAMix) {
    TemporaryFolder folder;
    const std::vector<std::string> logs = KillTrialLogs();
    WriteBytes("ziplog.ini", logs[0]);
    // A fixed seed repeats the same delays from run to run. They range from 0 to 20 milliseconds.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> microseconds(0, 20000);

    for (int trial = 0; trial < 150; ++trial) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            std::unique_ptr<FileSystem> files = CreateFileSystem();
            // The loop has no end, so the child never returns into the test code. Adding the trial
            // number changes which log comes first: trial 0 starts with logs[0], trial 1 with
            // logs[1], trial 3 with logs[0] again.
            for (std::size_t round = 0;; ++round) {
                files->ReplaceWhole("ziplog.ini", logs[(round + trial) % logs.size()]);
            }
        }
        usleep(static_cast<useconds_t>(microseconds(random)));
        kill(saver, SIGKILL);
        // Waits until the saver is really gone, so that nothing writes while the file is read and
        // no ended child is left behind.
        waitpid(saver, nullptr, 0);

        const std::string found = ReadBytes("ziplog.ini");
        ASSERT_THAT(logs, testing::Contains(found))
            << "trial " << trial << ": " << found.size() << " bytes";
    }
}

} // namespace
