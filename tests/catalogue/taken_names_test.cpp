// Names that someone else took first, in a folder others may write to: a
// save still lands.
#include "catalogue/catalogue.h"
#include "tests/support/form_in_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class TakenNames : public testing::Test, protected FormInFolder {};

TEST_F(TakenNames, TemporaryNamesAnyoneCouldForetellStopNoSave) {
    // Every name a save of this process would once have tried, taken.
    const std::string process = std::to_string(getpid());
    // The names hold this process's id and the counts 1 to 300, so a save that built its temporary
    // name that way would find its first 300 tries taken.
    for (int count = 1; count <= 300; ++count) {
        WriteBytes(".ziplog.ini.tarnwell-save-" + process + "-" + std::to_string(count), "taken");
    }
    form.Form_Load();
    runtime.answers = {"a.zip", "A"};
    form.Command1_Click();

    EXPECT_THAT(runtime.messages, testing::IsEmpty());
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              std::string(Catalogue::DefaultZipProgram) + "\r\nA\r\na.zip\r\n");
}

TEST_F(TakenNames, AFullSeriesOfBackupNamesIsToldAndTheBackupIsKeptAllTheSame) {
    const std::string handEdited = "ark\r\n\r\nA\r\na.zip\r\n";
    WriteBytes("ziplog.ini", handEdited);
    WriteBytes("ziplog.ini.bak", "taken");
    // Together with "ziplog.ini.bak" this takes 10,000 names.
    for (int number = 1; number <= 9999; ++number) {
        WriteBytes("ziplog.ini." + std::to_string(number) + ".bak", "taken");
    }
    form.Form_Load();

    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0],
                HasSubstr("Every backup name from \"ziplog.ini.bak\" to \"ziplog.ini.9999.bak\" "
                          "is taken, so this backup has a name of its own."));
    std::smatch kept;
    const std::regex keptAs("kept as \"(ziplog\\.ini\\.[0-9a-f]{16}\\.bak)\"");
    // The 16 hex digits differ from what the test could spell out, so the backup's name is taken
    // from the message.
    ASSERT_TRUE(std::regex_search(runtime.messages[0], kept, keptAs)) << runtime.messages[0];
    EXPECT_EQ(ReadBytes(kept[1].str()), handEdited);

    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    // Still the one message from the start: the add fails at nothing and tells of no further
    // backup.
    EXPECT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(ReadBytes("ziplog.ini"), HasSubstr("\r\nB\r\nb.zip\r\n"));
}

} // namespace
