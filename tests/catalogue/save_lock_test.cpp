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

#ifndef _WIN32
#include <sys/stat.h>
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

} // namespace
