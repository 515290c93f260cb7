// A catalogue of more entries than the list holds, made huge by a long hole
// at its end: its backup costs the disk no more than the file does.
#include "tests/support/form_in_folder.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr off_t HugeLength = off_t{1} << 32;
// Far less than the file's length; more than its entries take.
constexpr off_t MostBytesOnDisk = 4 << 20;

std::string EntriesBeyondAFullList() {
    std::string log = "ark\r\n";
    for (int entry = 0; entry <= 1000; ++entry) {
        log += "Archive " + std::to_string(entry) + "\r\n/archives/" + std::to_string(entry) +
               ".zip\r\n";
    }
    return log;
}

std::string FirstBytes(const fs::path& file, std::size_t count) {
    std::string bytes(count, '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
}

struct stat StatusOf(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
    return status;
}

struct SecondName {
    std::string name;
    bool elsewhere; // the catalogue has a second name in another folder
};

void PrintTo(const SecondName& c, std::ostream* out) {
    *out << c.name;
}

class HugeSparseCatalogue : public testing::TestWithParam<SecondName>, protected FormInFolder {};

TEST_P(HugeSparseCatalogue, IsKeptAsItStandsWithoutFillingItsHole) {
    const std::string entries = EntriesBeyondAFullList();
    WriteBytes("ziplog.ini", entries);
    ASSERT_EQ(truncate("ziplog.ini", HugeLength), 0);
    const struct stat original = StatusOf("ziplog.ini");
    if (original.st_blocks * 512 > MostBytesOnDisk) {
        GTEST_SKIP() << "the file system here keeps no holes";
    }
    fs::create_directory("other");
    if (GetParam().elsewhere) {
        fs::create_hard_link("ziplog.ini", "other/ziplog.ini");
    }
    form.Form_Load();

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr("kept as \"ziplog.ini.bak\""));
    EXPECT_EQ(runtime.rows.size(), 1000u);
    const struct stat backup = StatusOf("ziplog.ini.bak");
    EXPECT_EQ(backup.st_size, HugeLength);
    EXPECT_LE(backup.st_blocks * 512, MostBytesOnDisk);
    EXPECT_EQ(FirstBytes("ziplog.ini.bak", entries.size()), entries);
    // Where it had one name, the backup is the file itself; else a file of
    // its own, which the other name does not share.
    EXPECT_EQ(backup.st_ino == original.st_ino, !GetParam().elsewhere);
    EXPECT_NE(StatusOf("ziplog.ini").st_ino, backup.st_ino);
    EXPECT_LT(StatusOf("ziplog.ini").st_size, static_cast<off_t>(entries.size()));
}

INSTANTIATE_TEST_SUITE_P(Names, HugeSparseCatalogue,
                         testing::Values(SecondName{"one_name", false},
                                         SecondName{"a_hard_link_elsewhere", true}));

} // namespace
