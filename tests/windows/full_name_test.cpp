// A catalogue's full name is the one the disk spells, whatever case the
// path it was reached by: the record of answers about line 1 keys on it.
#include "tests/support/catalogue_files.h"
#include "tests/support/form_in_folder.h"
#include "tests/windows/other_accounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

struct Spelling {
    std::string name;
    const char* folderAs; // the current folder, as it is reached
    const char* fileAs;
    bool made; // else the catalogue is not there yet
};

void PrintTo(const Spelling& c, std::ostream* out) {
    *out << c.name;
}

class FullNameReachedAs : public testing::TestWithParam<Spelling>, protected FreshFolder {};

TEST_P(FullNameReachedAs, IsSpelledAsOnTheDisk) {
    const Spelling& c = GetParam();
    fs::create_directory("Catalogues");
    if (c.made) {
        WriteBytes("Catalogues/ziplog.ini", ZipLogText("zip.exe", {}));
    }
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    ASSERT_TRUE(SetCurrentDirectoryA("Catalogues"));
    const std::string spelled = files->FullName("ziplog.ini");
    ASSERT_THAT(spelled, testing::EndsWith("\\Catalogues\\ziplog.ini"));
    ASSERT_TRUE(SetCurrentDirectoryA((std::string("..\\") + c.folderAs).c_str()));
    EXPECT_EQ(files->FullName(c.fileAs), spelled);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().string().c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullNameReachedAs,
    testing::Values(Spelling{"the_folder_in_another_case", "CATALOGUES", "ziplog.ini", true},
                    Spelling{"the_file_in_another_case", "Catalogues", "ZipLog.INI", true},
                    Spelling{"not_made_yet_in_a_folder_in_another_case", "catalogues", "ziplog.ini",
                             false}),
    [](const testing::TestParamInfo<Spelling>& c) { return c.param.name; });

// Yes to line 1 of a catalogue that others may write holds when the same
// catalogue is opened again through its folder's name in another case.
TEST(LineOneAgreedTo, HoldsThroughThePathInAnotherCase) {
    FreshFolder fresh;
    fs::create_directory("Catalogues");
    WriteBytes("Catalogues/ziplog.ini", ZipLogText("zip.exe", {{"A", "archive.zip"}}));
    WriteBytes("Catalogues/archive.zip", "PK\x03\x04");
    if (const std::optional<std::string> whyNot =
            GrantEveryone((fresh.folder.Path() / "Catalogues/ziplog.ini").string(),
                          FILE_GENERIC_READ | FILE_GENERIC_WRITE)) {
        GTEST_SKIP() << *whyNot;
    }
    auto records = std::make_shared<ScriptedRuntime::RecordStore>();
    for (const char* reachedAs : {"Catalogues", "CATALOGUES"}) {
        ASSERT_TRUE(SetCurrentDirectoryA((fresh.folder.Path() / reachedAs).string().c_str()));
        FormOnRealFiles window;
        window.runtime.records = records;
        window.runtime.yesOrNoAnswers = {true};
        window.form.Form_Load();
        window.runtime.selectedRow = 0;
        window.form.List1_DblClick();
        EXPECT_EQ(window.runtime.launches.size(), 1u) << reachedAs;
        EXPECT_EQ(window.runtime.questions.size(), reachedAs[1] == 'a' ? 1u : 0u) << reachedAs;
    }
    ASSERT_TRUE(SetCurrentDirectoryA(fresh.folder.Path().string().c_str()));
}

} // namespace
