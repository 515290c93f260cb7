// Line 1 of a catalogue another account owns, or that an access rule lets
// another account write, is never started without a question, on the
// Windows file system: the file's owner and access rules, as its security
// descriptor gives them, against the user running the program.
#include "platform/win32/file_names.h"
#include "platform/win32/this_user.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/form_in_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <windows.h>
// After windows.h, whose types it uses.
#include <aclapi.h>

namespace {

bool IsOwnedByThisUser(const std::string& name) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    const bool owned = IsThisUsersOwner(owner);
    LocalFree(descriptor);
    return owned;
}

// Gives the file to another account. Under Wine the owner is the Unix
// file's, which a test run as root changes with chown. Why not, where that
// cannot be done.
std::optional<std::string> GiveToAnotherAccount(const std::string& name) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return "only under Wine can a test give a file to another account";
    }
    const std::wstring wide(name.begin(), name.end());
    char* file = unixName(wide.c_str());
    if (file == nullptr) {
        return "Wine gives no Unix name for the file";
    }
    std::string command = std::string("chown 65534 \"") + file + "\"";
    HeapFree(GetProcessHeap(), 0, file);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\bin\\chown", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return "chown could not be started";
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine gives no exit status of a Unix program: the owner tells.
    for (int waited = 0; waited < 200; ++waited) {
        if (!IsOwnedByThisUser(name)) {
            return std::nullopt;
        }
        Sleep(50);
    }
    return "chown did not give the file to another user within ten seconds (only root may)";
}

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

// Gives every user these rights on the file or folder, by an allow entry
// added to its access rules, and none of those in without. Why not, where
// the file system cannot keep that rule: Wine keeps only what a Unix mode
// says, so that every user who may add files there may delete them too.
std::optional<std::string> GrantEveryone(const std::string& name, ACCESS_MASK rights,
                                         ACCESS_MASK without = 0) {
    PACL before = nullptr;
    PSECURITY_DESCRIPTOR beforeDescriptor = nullptr;
    if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &before, nullptr, &beforeDescriptor) != ERROR_SUCCESS) {
        return "the access rules cannot be read";
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        LocalFree(beforeDescriptor);
        return "no SID for every user";
    }
    EXPLICIT_ACCESSA access{};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = GRANT_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    PACL rules = nullptr;
    DWORD made = SetEntriesInAclA(1, &access, before, &rules);
    if (made == ERROR_SUCCESS) {
        made = SetNamedSecurityInfoA(const_cast<char*>(name.c_str()), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION, nullptr, nullptr, rules, nullptr);
    }
    LocalFree(rules);
    LocalFree(beforeDescriptor);
    FreeSid(everyone);
    if (made != ERROR_SUCCESS) {
        return "the access rules could not be set (error " + std::to_string(made) + ")";
    }
    // Read back: a file system that keeps no rules gives others.
    PACL kept = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &kept, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "the access rules cannot be read back";
    }
    bool everyoneHasThem = false;
    for (DWORD index = 0; kept != nullptr && index < kept->AceCount; ++index) {
        void* entry = nullptr;
        if (GetAce(kept, index, &entry) &&
            static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            everyoneHasThem = everyoneHasThem || (IsWellKnownSid(&allowed->SidStart, WinWorldSid) &&
                                                  (allowed->Mask & rights) == rights &&
                                                  (allowed->Mask & without & ~rights) == 0);
        }
    }
    LocalFree(descriptor);
    return everyoneHasThem
               ? std::nullopt
               : std::optional<std::string>("the file system does not keep this rule as given");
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
