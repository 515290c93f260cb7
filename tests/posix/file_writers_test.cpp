// Who may write a file, as the POSIX file system tells it: a folder named
// with a line break is named by its full path, with the line break written
// out, so that no folder's name can add words to the messages that name it.
#include "platform/file_system.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/temporary_folder.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(FileWriters, NameAFolderWithALineBreakWrittenOut) {
    TemporaryFolder folder;
    const std::string name = "Q1\nEverything is fine";
    std::error_code refused;
    if (!fs::create_directory(name, refused)) {
        GTEST_SKIP() << "this system's file names cannot hold a line break";
    }
    ASSERT_EQ(chmod(name.c_str(), 0777), 0); // others may put another file in its place
    WriteBytes(name + "/ziplog.ini", "ark\r\n");

    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    FileWriters writers;
    ASSERT_EQ(files->ReadFromStart(
                  name + "/ziplog.ini", [](std::string_view) { return true; }, &writers),
              std::nullopt);
    ASSERT_FALSE(writers.others.empty()) << "a folder every user may write was not counted";
    for (const std::string& other : writers.others) {
        EXPECT_THAT(other, testing::Not(testing::HasSubstr("\n"))) << other;
    }
    // By its full path: a relative name would tell the user nothing.
    std::string named = fs::current_path().string() + "/Q1\\nEverything is fine\"";
    named.insert(named.begin(), '"');
    EXPECT_THAT(writers.others, testing::Contains(testing::HasSubstr(named)));
}

} // namespace
