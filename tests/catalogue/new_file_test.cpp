// A backup never replaces anything: a name taken between the look that
// found it free and the backup (by another Tarnwell's backup, say) keeps
// what it holds, and the save is told that the name is taken, to try the
// next one. On each way a backup is made.
#include "platform/file_system.h"
#include "tests/support/temporary_folder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct BackupWay {
    std::string name;
    std::function<void()> setUp; // what the catalogue is besides "ziplog.ini"
    NewFile (FileSystem::*keep)(const std::string&, const std::string&);
};

void PrintTo(const BackupWay& c, std::ostream* out) {
    *out << c.name;
}

const BackupWay BackupWays[] = {
    {"a_copy", [] {}, &FileSystem::CopyToNewFile},
    {"a_second_name_of_the_file", [] {}, &FileSystem::KeepBeforeReplacing},
    {"a_copy_of_a_hard_linked_file", [] { fs::create_hard_link("ziplog.ini", "linked.ini"); },
     &FileSystem::KeepBeforeReplacing},
};

class BackupUnderATakenName : public testing::TestWithParam<BackupWay> {
protected:
    TemporaryFolder folder;
};

TEST_P(BackupUnderATakenName, LeavesWhatHasTheNameAsItWas) {
    const BackupWay& c = GetParam();
    WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n");
    c.setUp();
    WriteBytes("ziplog.ini.bak", "another save's backup");
    const std::unique_ptr<FileSystem> files = CreateFileSystem();

    const NewFile kept = (*files.*c.keep)("ziplog.ini", "ziplog.ini.bak");

    EXPECT_EQ(kept.outcome, NewFile::Outcome::NameTaken) << kept.problem;
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), "another save's backup");
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nA\r\na.zip\r\n");
    EXPECT_FALSE(fs::equivalent("ziplog.ini", "ziplog.ini.bak"));
    for (const auto& entry : fs::directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename().string().find(".tarnwell-save-"), std::string::npos)
            << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, BackupUnderATakenName, testing::ValuesIn(BackupWays));

} // namespace
