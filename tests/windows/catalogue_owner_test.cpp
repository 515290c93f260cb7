// Line 1 of a catalogue another account owns, or that an access rule lets
// another account write, is never started without a question, on the
// Windows file system: the file's owner and access rules, as its security
// descriptor gives them, against the user running the program.
#include "platform/win32/file_names.h"
#include "platform/win32/this_user.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/form_in_folder.h"
#include "tests/windows/other_accounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <windows.h>
// After windows.h, whose types it uses.
#include <aclapi.h>

namespace {

class CatalogueOwnedBy : public testing::TestWithParam<bool>, protected FormInFolder {};

TEST_P(CatalogueOwnedBy, StartsLineOneOnlyForTheUser) {
    const bool anotherAccount = GetParam();
    WriteBytes("ziplog.ini", ZipLogText("zip.exe", {{"A", "archive.zip"}}));
    WriteBytes("archive.zip", "PK\x03\x04");
    if (anotherAccount) {
        if (const std::optional<std::string> whyNot =
                GiveToAnotherAccount((folder.Path() / "ziplog.ini").string())) {
            GTEST_SKIP() << *whyNot;
        }
    }

    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    if (!anotherAccount) {
        EXPECT_EQ(runtime.launches.size(), 1u);
        EXPECT_TRUE(runtime.zipOpens.empty());
        return;
    }
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    EXPECT_EQ(runtime.zipOpens, std::vector<std::string>{"archive.zip"});
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0], testing::HasSubstr("The file belongs to "));
    EXPECT_THAT(runtime.messages, testing::ElementsAre(testing::HasSubstr("belongs to")));
}

INSTANTIATE_TEST_SUITE_P(Owners, CatalogueOwnedBy, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& owner) {
                             return owner.param ? "another_account" : "the_user";
                         });

// A save gives the name no new file, which would be the saver's: another
// account's catalogue stays that account's, the same file, changed.
TEST(AnotherAccountsCatalogue, StaysTheirsAfterASave) {
    FormInFolder window;
    WriteBytes("ziplog.ini", ZipLogText("zip.exe", {{"A", "archive.zip"}}));
    if (const std::optional<std::string> whyNot =
            GiveToAnotherAccount((window.folder.Path() / "ziplog.ini").string())) {
        GTEST_SKIP() << *whyNot;
    }
    const std::string before = FileIdentity("ziplog.ini");
    window.form.Form_Load();
    window.runtime.answers = {"b.zip", "B"};
    window.form.Command1_Click();

    EXPECT_THAT(window.runtime.messages, testing::ElementsAre(testing::HasSubstr("belongs to")));
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("zip.exe", {{"A", "archive.zip"}, {"B", "b.zip"}}));
    EXPECT_EQ(FileIdentity("ziplog.ini"), before) << "the save gave the name a new file";
    EXPECT_FALSE(IsOwnedByThisUser("ziplog.ini"));
    EXPECT_EQ(FolderListing("."), "ziplog.ini\n") << "the save left its copy";
}

// A catalogue of another account's, gone before the save, is never made
// anew as the saver's: the new file is that account's where the saver may
// give it (an elevated administrator on Windows), or else the save says
// why not. Wine, which runs every program with that privilege, cannot give
// a file another Unix owner: there the save says so.
TEST(AnotherAccountsCatalogueGone, IsNeverMadeAnewAsTheSaversOwn) {
    FormInFolder window;
    WriteBytes("ziplog.ini", ZipLogText("zip.exe", {{"A", "archive.zip"}}));
    if (const std::optional<std::string> whyNot =
            GiveToAnotherAccount((window.folder.Path() / "ziplog.ini").string())) {
        GTEST_SKIP() << *whyNot;
    }
    window.form.Form_Load();
    ASSERT_TRUE(DeleteFileA("ziplog.ini"));
    window.runtime.answers = {"b.zip", "B"};
    window.form.Command1_Click();

    if (GetFileAttributesA("ziplog.ini") == INVALID_FILE_ATTRIBUTES) {
        EXPECT_THAT(window.runtime.messages,
                    testing::Contains(testing::HasSubstr("its owner could not be kept")));
        return;
    }
    EXPECT_FALSE(IsOwnedByThisUser("ziplog.ini")) << "the new file is the saver's";
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("zip.exe", {{"A", "archive.zip"}, {"B", "b.zip"}}));
}

TEST(CatalogueWithAnAccessRule, LettingEveryUserWriteItAsksBeforeLineOneStarts) {
    FormInFolder window;
    WriteBytes("ziplog.ini", ZipLogText("zip.exe", {{"A", "archive.zip"}}));
    WriteBytes("archive.zip", "PK\x03\x04");
    if (const std::optional<std::string> whyNot =
            GrantEveryone((window.folder.Path() / "ziplog.ini").string(),
                          FILE_GENERIC_READ | FILE_GENERIC_WRITE)) {
        GTEST_SKIP() << *whyNot;
    }
    window.form.Form_Load();
    window.runtime.selectedRow = 0;
    window.form.List1_DblClick();
    EXPECT_TRUE(window.runtime.launches.empty()) << "line 1 was started";
    ASSERT_EQ(window.runtime.questions.size(), 1u);
    EXPECT_THAT(window.runtime.questions[0],
                testing::HasSubstr("the account \"Everyone\" can change it"));
}

// Rights that every user is given on the catalogue's folder, and whether
// they let someone else rename or replace the catalogue there.
struct FolderRule {
    const char* name;
    ACCESS_MASK rights;
    bool othersMayReplace;
};

// What lets an account delete a file in a folder, or give itself that.
constexpr ACCESS_MASK ReplaceRights = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;

class CatalogueInAFolderWith : public testing::TestWithParam<FolderRule>, protected FormInFolder {};

TEST_P(CatalogueInAFolderWith, AsksBeforeLineOneStartsWhereOthersMayReplaceIt) {
    WriteBytes("ziplog.ini", ZipLogText("zip.exe", {{"A", "archive.zip"}}));
    WriteBytes("archive.zip", "PK\x03\x04");
    if (const std::optional<std::string> whyNot =
            GrantEveryone(folder.Path().string(), GetParam().rights, ReplaceRights)) {
        GTEST_SKIP() << *whyNot;
    }
    form.Form_Load();
    runtime.selectedRow = 0;
    form.List1_DblClick();
    if (!GetParam().othersMayReplace) {
        EXPECT_TRUE(runtime.questions.empty());
        EXPECT_EQ(runtime.launches.size(), 1u);
        return;
    }
    EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0],
                testing::HasSubstr("the account \"Everyone\" (in the folder \""));
}

INSTANTIATE_TEST_SUITE_P(
    Rights, CatalogueInAFolderWith,
    testing::Values(FolderRule{"write_and_delete_children",
                               FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_DELETE_CHILD, true},
                    FolderRule{"change_its_rules", FILE_GENERIC_READ | WRITE_DAC, true},
                    FolderRule{"only_add_files", FILE_GENERIC_READ | FILE_ADD_FILE, false}),
    [](const testing::TestParamInfo<FolderRule>& rule) { return std::string(rule.param.name); });

} // namespace
