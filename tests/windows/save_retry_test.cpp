#include "platform/file_system.h"
#include "tests/support/temporary_folder.h"
#include "tests/windows/under_wine.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>
#include <windows.h>

namespace {

struct HeldCase {
    std::string name;
    DWORD sharing; // what the other program lets others do meanwhile
    int heldMilliseconds;
    bool done; // saved, or read
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveWhileHeld : public testing::TestWithParam<HeldCase> {
protected:
    TemporaryFolder folder;
};

// Another program (a virus scanner, an indexer) has the catalogue open for a
// moment: the save waits for it a little, and fails only if it stays.
TEST_P(SaveWhileHeld, LandsOnceTheFileIsLetGoOrFailsLeavingTheOldFileWhole) {
    WriteBytes("ziplog.ini", "old\r\n");
    HANDLE held = CreateFileA("ziplog.ini", GENERIC_READ, GetParam().sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().heldMilliseconds));
        CloseHandle(held);
    });

    const std::optional<std::string> problem =
        CreateFileSystem()->ReplaceWhole("ziplog.ini", "new\r\n");
    letGo.join();

    EXPECT_EQ(!problem.has_value(), GetParam().done) << problem.value_or("");
    EXPECT_EQ(ReadBytes("ziplog.ini"), GetParam().done ? "new\r\n" : "old\r\n");
    EXPECT_EQ(FolderListing("."), "ziplog.ini\n") << "a temporary file stayed";
}

constexpr DWORD Everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD ReadingAndWriting = FILE_SHARE_READ | FILE_SHARE_WRITE;

INSTANTIATE_TEST_SUITE_P(Holders, SaveWhileHeld,
                         testing::Values(HeldCase{.name = "sharing_everything_for_half_a_second",
                                                  .sharing = Everything,
                                                  .heldMilliseconds = 500,
                                                  .done = true},
                                         HeldCase{.name = "sharing_no_deletion_for_half_a_second",
                                                  .sharing = ReadingAndWriting,
                                                  .heldMilliseconds = 500,
                                                  .done = true},
                                         HeldCase{
                                             .name = "sharing_no_deletion_for_longer_than_the_wait",
                                             .sharing = ReadingAndWriting,
                                             .heldMilliseconds = 4000,
                                             .done = false}));

class ReadWhileHeld : public testing::TestWithParam<HeldCase> {
protected:
    // Holds the catalogue as the other program does, and lets it go in time.
    std::thread HoldTheFile() {
        HANDLE held = CreateFileA("ziplog.ini", GENERIC_READ | GENERIC_WRITE, GetParam().sharing,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(held, INVALID_HANDLE_VALUE);
        return std::thread([held, pause = GetParam().heldMilliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            CloseHandle(held);
        });
    }

    TemporaryFolder folder;
};

// The same program holding the catalogue without sharing it as Tarnwell
// starts: the read waits for it a little too, and fails only if it stays.
TEST_P(ReadWhileHeld, ReadsOnceTheFileIsLetGo) {
    WriteBytes("ziplog.ini", "old\r\n");
    std::thread letGo = HoldTheFile();

    const FileContent content = CreateFileSystem()->ReadUpTo("ziplog.ini", 100);
    letGo.join();

    EXPECT_EQ(content.read, GetParam().done) << content.problem;
    EXPECT_EQ(content.bytes, GetParam().done ? "old\r\n" : "");
}

// Taking the writers' lock looks at the catalogue as a writer would, and
// waits for that program as a save waits.
TEST_P(ReadWhileHeld, TheWritersLockIsHadOnceTheFileIsLetGo) {
    WriteBytes("ziplog.ini", "old\r\n");
    std::thread letGo = HoldTheFile();

    const SaveLockRequest lock =
        CreateFileSystem()->LockForSaving("ziplog.ini", std::chrono::seconds(5));
    letGo.join();

    EXPECT_EQ(lock.outcome == SaveLockRequest::Outcome::Held, GetParam().done) << lock.problem;
}

INSTANTIATE_TEST_SUITE_P(Holders, ReadWhileHeld,
                         testing::Values(HeldCase{.name = "sharing_nothing_for_half_a_second",
                                                  .sharing = 0,
                                                  .heldMilliseconds = 500,
                                                  .done = true},
                                         HeldCase{
                                             .name = "sharing_nothing_for_longer_than_the_wait",
                                             .sharing = 0,
                                             .heldMilliseconds = 4000,
                                             .done = false}));

enum class Step { Read, Replace, WriteOver };

struct HeldReason {
    std::string name;
    DWORD access;  // what the other program opened the file for
    DWORD sharing; // what it lets others do meanwhile
    Step step;
    std::string problem; // empty when the step is done
};

void PrintTo(const HeldReason& c, std::ostream* out) {
    *out << c.name;
}

class HeldFile : public testing::TestWithParam<HeldReason> {
protected:
    TemporaryFolder folder;
};

// A file another program holds open for longer than the wait: the reason
// says that another program has it open and which step it stopped.
TEST_P(HeldFile, IsSaidToBeOpenInAnotherProgramNamingTheStep) {
    WriteBytes("ziplog.ini", "old\r\n");
    HANDLE held = CreateFileA("ziplog.ini", GetParam().access, GetParam().sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    std::optional<std::string> problem;
    switch (GetParam().step) {
    case Step::Read:
        if (const FileContent content = files->ReadUpTo("ziplog.ini", 100); !content.read) {
            problem = content.problem;
        }
        break;
    case Step::Replace:
        problem = files->ReplaceWhole("ziplog.ini", "new\r\n");
        break;
    case Step::WriteOver:
        problem = files->RewriteInPlace("ziplog.ini", "new\r\n", "ziplog.ini.bak").problem;
        break;
    }
    CloseHandle(held);
    EXPECT_EQ(problem.value_or(""), GetParam().problem);
}

constexpr auto Held = "another program has the file open and does not let it be ";

INSTANTIATE_TEST_SUITE_P(Holders, HeldFile,
                         testing::Values(HeldReason{.name = "read_sharing_nothing",
                                                    .access = GENERIC_READ,
                                                    .sharing = 0,
                                                    .step = Step::Read,
                                                    .problem = std::string(Held) + "read"},
                                         HeldReason{.name = "replaced_sharing_no_deletion",
                                                    .access = GENERIC_READ,
                                                    .sharing = ReadingAndWriting,
                                                    .step = Step::Replace,
                                                    .problem = std::string(Held) + "replaced"},
                                         HeldReason{.name = "replaced_sharing_nothing",
                                                    .access = GENERIC_READ,
                                                    .sharing = 0,
                                                    .step = Step::Replace,
                                                    .problem = std::string(Held) + "replaced"},
                                         HeldReason{.name = "written_over_sharing_no_writing",
                                                    .access = GENERIC_READ,
                                                    .sharing = FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                    .step = Step::WriteOver,
                                                    .problem = std::string(Held) + "written over"},
                                         HeldReason{.name = "written_over_sharing_writing",
                                                    .access = GENERIC_READ,
                                                    .sharing = ReadingAndWriting,
                                                    .step = Step::WriteOver,
                                                    .problem = ""}));

// Windows 10 and later replace a file as POSIX's rename does, so a reader
// that shares the file's deletion holds nothing up at all. Wine 8 has no
// such rename; there the wait above is all there is.
TEST(SaveWhileHeldForLong, LandsAtOnceWhereWindowsReplacesAsPosixDoes) {
    if (UnderWine()) {
        GTEST_SKIP() << "Wine has no POSIX rename";
    }
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", "old\r\n");
    HANDLE held = CreateFileA("ziplog.ini", GENERIC_READ, Everything, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::optional<std::string> problem =
        CreateFileSystem()->ReplaceWhole("ziplog.ini", "new\r\n");
    CloseHandle(held);
    EXPECT_FALSE(problem.has_value()) << *problem;
    EXPECT_EQ(ReadBytes("ziplog.ini"), "new\r\n");
}

} // namespace
