// Line 1 of a catalogue another account owns is never started, on the
// Windows file system: the file's owner, as its security descriptor gives
// it, against the user running the program.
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
    ASSERT_FALSE(runtime.messages.empty());
    EXPECT_THAT(runtime.messages.back(), testing::HasSubstr("is not started"));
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

    EXPECT_TRUE(window.runtime.messages.empty()) << window.runtime.messages.front();
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("zip.exe", {{"A", "archive.zip"}, {"B", "b.zip"}}));
    EXPECT_EQ(FileIdentity("ziplog.ini"), before) << "the save gave the name a new file";
    EXPECT_FALSE(IsOwnedByThisUser("ziplog.ini"));
    EXPECT_EQ(FolderListing("."), "ziplog.ini\n") << "the save left its copy";
}

} // namespace
