// The backup of a catalogue that the start-up rewrite replaces is the file
// itself where it has one name, and a copy of its own where it has more.
#include "platform/win32/file_names.h"
#include "tests/support/form_in_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

std::string EntriesBeyondAFullList() {
    std::string log = "ark\r\n";
    for (int entry = 0; entry <= 1000; ++entry) {
        log += "Archive " + std::to_string(entry) + "\r\nC:\\archives\\" + std::to_string(entry) +
               ".zip\r\n";
    }
    return log;
}

struct SecondName {
    std::string name;
    bool elsewhere; // the catalogue has a second name in another folder
};

void PrintTo(const SecondName& c, std::ostream* out) {
    *out << c.name;
}

class BackupBeforeRewrite : public testing::TestWithParam<SecondName>, protected FormInFolder {};

TEST_P(BackupBeforeRewrite, IsTheFileItselfOnlyWhereItHasOneName) {
    const std::string entries = EntriesBeyondAFullList();
    WriteBytes("ziplog.ini", entries);
    fs::create_directory("other");
    if (GetParam().elsewhere) {
        ASSERT_TRUE(CreateHardLinkA("other\\ziplog.ini", "ziplog.ini", nullptr));
    }
    const std::string original = FileIdentity("ziplog.ini");
    form.Form_Load();

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], testing::HasSubstr("kept as \"ziplog.ini.bak\""));
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), entries);
    EXPECT_EQ(FileIdentity("ziplog.ini.bak") == original, !GetParam().elsewhere);
    EXPECT_NE(FileIdentity("ziplog.ini"), FileIdentity("ziplog.ini.bak"));
}

INSTANTIATE_TEST_SUITE_P(Names, BackupBeforeRewrite,
                         testing::Values(SecondName{"one_name", false},
                                         SecondName{"a_hard_link_elsewhere", true}));

} // namespace
