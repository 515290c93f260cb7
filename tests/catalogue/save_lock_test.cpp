// The writers' lock that every save of a catalogue takes, through the real
// file system of the platform.
#include "platform/file_system.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/unprivileged.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#ifdef _WIN32
#include <gmock/gmock.h>
#include <windows.h>
#else
#include "tests/support/nobody.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Outcome = SaveLockRequest::Outcome;
using std::chrono::milliseconds;

class SaveLockFolder : public testing::Test {
protected:
    SaveLockRequest Lock(milliseconds wait = milliseconds(0)) {
        return files->LockForSaving("ziplog.ini", wait);
    }

    TemporaryFolder folder;
    std::unique_ptr<FileSystem> files = CreateFileSystem();
};

TEST_F(SaveLockFolder, KeepsASecondWriterOutUntilItIsLetGo) {
    WriteBytes("ziplog.ini", "old\r\n");
    SaveLockRequest first = Lock();
    ASSERT_EQ(first.outcome, Outcome::Held) << first.problem;

    EXPECT_EQ(Lock(milliseconds(50)).outcome, Outcome::Busy);
    first.lock.reset();
    EXPECT_EQ(Lock().outcome, Outcome::Held);
}

// Readers read on, and the holder's own save goes through: a new file moved
// over the locked one, or the locked one written over where it is.
TEST_F(SaveLockFolder, LetsTheHoldersSaveAndEveryReaderThrough) {
    WriteBytes("ziplog.ini", "old\r\n");
    const SaveLockRequest held = Lock();
    ASSERT_EQ(held.outcome, Outcome::Held) << held.problem;

    EXPECT_EQ(files->ReadUpTo("ziplog.ini", 100).bytes, "old\r\n");
    EXPECT_EQ(files->ReplaceWhole("ziplog.ini", "new\r\n"), std::nullopt);
    EXPECT_EQ(ReadBytes("ziplog.ini"), "new\r\n");
    WriteBytes("copy", "new\r\n");
    EXPECT_EQ(files->RewriteInPlace("ziplog.ini", "newer\r\n", "copy").problem, std::nullopt);
    EXPECT_EQ(ReadBytes("ziplog.ini"), "newer\r\n");
}

// A writer waiting for the lock while the holder renames a new file over the
// locked one ends up holding the lock on the file the name has now, so that
// a third writer is kept out of that one.
TEST_F(SaveLockFolder, AWaiterLocksTheFileThatTheHoldersRenamePutInPlace) {
    WriteBytes("ziplog.ini", "old\r\n");
    SaveLockRequest first = Lock();
    ASSERT_EQ(first.outcome, Outcome::Held) << first.problem;
    std::unique_ptr<FileSystem> waiterFiles = CreateFileSystem();
    std::promise<void> asking;
    std::future<SaveLockRequest> waiter = std::async(std::launch::async, [&] {
        asking.set_value();
        return waiterFiles->LockForSaving("ziplog.ini", milliseconds(20000));
    });
    asking.get_future().wait();
#ifndef _WIN32
    // Until the waiter has the old file open: then it is waiting for its lock.
    struct stat old {};
    ASSERT_EQ(stat("ziplog.ini", &old), 0);
    const auto descriptorsOfTheOldFile = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            struct stat opened {};
            count += stat(entry.path().c_str(), &opened) == 0 && opened.st_ino == old.st_ino &&
                     opened.st_dev == old.st_dev;
        }
        return count;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (descriptorsOfTheOldFile() < 2 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_GE(descriptorsOfTheOldFile(), 2) << "the waiter never opened the file";
#endif
    ASSERT_EQ(files->ReplaceWhole("ziplog.ini", "new\r\n"), std::nullopt);
    first.lock.reset();

    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the waiter never came back";
    const SaveLockRequest second = waiter.get();
    ASSERT_EQ(second.outcome, Outcome::Held) << second.problem;
    EXPECT_EQ(Lock().outcome, Outcome::Busy);
}

struct NothingToLock {
    std::string name;
    std::function<void()> make;
    Outcome outcome;
    std::string problem;
};

void PrintTo(const NothingToLock& c, std::ostream* out) {
    *out << c.name;
}

const NothingToLock NothingToLockCases[] = {
    {"no_file", [] {}, Outcome::NoFile, ""},
    {"a_folder", [] { fs::create_directory("ziplog.ini"); }, Outcome::Failed, "It is a folder"},
#ifndef _WIN32
    {"a_pipe", [] { mkfifo("ziplog.ini", 0600); }, Outcome::Failed, "It is not a plain file"},
#endif
    // Only a user who may write the file may hold its lock.
    {"a_read_only_file",
     [] {
         WriteBytes("ziplog.ini", "old\r\n");
         fs::permissions("ziplog.ini", fs::perms::owner_read);
     },
     Outcome::Failed, "it is read-only"},
#ifndef _WIN32
    // Write bits in the mode, but not the owner's: only the open for writing
    // that takes the lock tells.
    {"a_file_only_its_group_may_write",
     [] {
         WriteBytes("ziplog.ini", "old\r\n");
         fs::permissions("ziplog.ini",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write);
     },
     Outcome::Failed, "it is read-only"},
#endif
};

class NoLock : public SaveLockFolder, public testing::WithParamInterface<NothingToLock> {};

TEST_P(NoLock, IsToldWithoutWaiting) {
    AsUnprivilegedUser([this] {
        GetParam().make();
        const SaveLockRequest request = Lock(milliseconds(20000));
        EXPECT_EQ(request.outcome, GetParam().outcome);
        EXPECT_EQ(request.lock, nullptr);
        EXPECT_EQ(request.problem, GetParam().problem);
        std::error_code ignored; // a left-over read-only file would stop the folder's removal
        fs::permissions("ziplog.ini", fs::perms::owner_all, fs::perm_options::add, ignored);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, NoLock, testing::ValuesIn(NothingToLockCases));

// A new catalogue never replaces one that another writer made meanwhile.
TEST_F(SaveLockFolder, ANewFileReplacesNothing) {
    EXPECT_EQ(files->WriteNewFile("ziplog.ini", "mine\r\n", {}).outcome, NewFile::Outcome::Written);
    EXPECT_EQ(files->WriteNewFile("ziplog.ini", "theirs\r\n", {}).outcome,
              NewFile::Outcome::NameTaken);
    EXPECT_EQ(ReadBytes("ziplog.ini"), "mine\r\n");
    EXPECT_EQ(FolderListing("."), "ziplog.ini\n") << "a temporary file stayed";
}

#ifdef _WIN32
// A lock file that is there already, left by a save that was killed or put
// there by someone else. One Tarnwell may use is taken over; any other is
// told as in the way, without waiting, and left as it is, and so is the file
// a link of it leads to.
struct PremadeLockFile {
    std::string name;
    std::function<bool()> make; // false where this system cannot make it
    bool usable;
};

void PrintTo(const PremadeLockFile& c, std::ostream* out) {
    *out << c.name;
}

const PremadeLockFile PremadeLockFiles[] = {
    {"left_by_a_killed_save",
     [] {
         WriteBytes("ziplog.ini.lock", "");
         return SetFileAttributesW(L"ziplog.ini.lock", FILE_ATTRIBUTE_HIDDEN) != FALSE;
     },
     true},
    {"read_only",
     [] {
         WriteBytes("ziplog.ini.lock", "");
         return SetFileAttributesW(L"ziplog.ini.lock",
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN) != FALSE;
     },
     false},
    {"a_folder", [] { return fs::create_directory("ziplog.ini.lock"); }, false},
    {"a_second_name_of_another_file",
     [] { return CreateHardLinkW(L"ziplog.ini.lock", L"victim", nullptr) != FALSE; }, false},
    {"a_symbolic_link",
     [] {
         // Wine makes one, but its opens of it show no reparse point.
         const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version");
         return !wine && CreateSymbolicLinkW(L"ziplog.ini.lock", L"victim",
                                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE;
     },
     false},
};

class PremadeLock : public SaveLockFolder, public testing::WithParamInterface<PremadeLockFile> {};

TEST_P(PremadeLock, IsTakenOverOrToldAsInTheWay) {
    WriteBytes("ziplog.ini", "old\r\n");
    WriteBytes("victim", "victim's\r\n");
    if (!GetParam().make()) {
        GTEST_SKIP() << "this system cannot make such a file: " << GetLastError();
    }
    {
        const SaveLockRequest request = Lock(milliseconds(20000));
        if (GetParam().usable) {
            EXPECT_EQ(request.outcome, Outcome::Held) << request.problem;
        } else {
            EXPECT_EQ(request.outcome, Outcome::Failed);
            EXPECT_THAT(request.problem,
                        testing::StartsWith("a lock file that Tarnwell cannot use is in the way: "
                                            "\"ziplog.ini.lock\", owned by "));
        }
    }
    EXPECT_EQ(ReadBytes("victim"), "victim's\r\n");
    EXPECT_EQ(fs::exists(fs::symlink_status("ziplog.ini.lock")), !GetParam().usable);
    SetFileAttributesW(L"ziplog.ini.lock", FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Cases, PremadeLock, testing::ValuesIn(PremadeLockFiles));
#endif

#ifndef _WIN32
// Anyone who may read the catalogue can take a read lock on it. Its holder
// is no writer, so a save is not kept waiting for it: here a child that
// became the user nobody holds one on a file it may only read.
TEST_F(SaveLockFolder, AReadersLockKeepsNoSaveWaiting) {
    WriteBytes("ziplog.ini", "old\r\n");
    ASSERT_EQ(chmod("ziplog.ini", 0644), 0);
    ASSERT_EQ(chmod(".", 0755), 0);
    int locked[2];
    int letGo[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(letGo), 0);
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(locked[0]);
        close(letGo[1]);
        const Nobody nobody;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody.group) != 0 || setuid(nobody.user) != 0)) {
            _exit(2);
        }
        const int descriptor = open("ziplog.ini", O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        const char held = descriptor >= 0 && fcntl(descriptor, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
        char ignored = 0;
        // Held until the test closes its end of the pipe, or ends.
        _exit(write(locked[1], &held, 1) == 1 && read(letGo[0], &ignored, 1) >= 0 ? 0 : 3);
    }
    close(locked[1]);
    close(letGo[0]);
    char held = 0;
    ASSERT_EQ(read(locked[0], &held, 1), 1) << "the reader ended before it took its lock";
    ASSERT_EQ(held, 'y') << "the reader could not take its read lock";

    const SaveLockRequest request = Lock(milliseconds(20000));
    EXPECT_EQ(request.outcome, Outcome::Held) << request.problem;
    EXPECT_NE(request.lock, nullptr);

    close(letGo[1]);
    close(locked[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader failed";
}
#endif

} // namespace
