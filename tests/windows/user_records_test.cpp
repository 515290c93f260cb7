// The user's record of answers about line 1 in "%LOCALAPPDATA%\Tarnwell",
// used only while the folder and the record are the user's alone.
#include "platform/win32/user_records.h"
#include "tests/support/temporary_folder.h"
#include "tests/windows/other_accounts.h"
#include "tests/windows/under_wine.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// The records' folder, in a local settings folder of the test's own.
class WindowsRecordFolder : public testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("LOCALAPPDATA");
        kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        fs::create_directory(folder.Path() / "local");
        SetLocal((folder.Path() / "local").string().c_str());
    }
    void TearDown() override { SetLocal(kept ? kept->c_str() : ""); }
    static void SetLocal(const char* value) {
        _putenv_s("LOCALAPPDATA", value);
        SetEnvironmentVariableA("LOCALAPPDATA", value);
    }
    fs::path Records() const { return folder.Path() / "local/Tarnwell"; }

    TemporaryFolder folder;
    std::optional<std::string> kept;
};

TEST_F(WindowsRecordFolder, IsMadeAndReplacedWhole) {
    EXPECT_EQ(ReadUserRecord("answers").state, UserRecord::State::Absent);
    EXPECT_EQ(WriteUserRecord("answers", "first"), std::nullopt);
    EXPECT_EQ(WriteUserRecord("answers", "second"), std::nullopt);
    const UserRecord read = ReadUserRecord("answers");
    EXPECT_EQ(read.state, UserRecord::State::Read) << read.problem;
    EXPECT_EQ(read.bytes, "second");
    EXPECT_EQ(FolderListing(Records()), "answers\n") << "a write left its temporary file";
}

struct Tampered {
    std::string name;
    // Why it cannot be done here, or nothing once done.
    std::function<std::optional<std::string>(const fs::path& records)> tamper;
    bool folder; // else the record: a new one of the user's own replaces it
};

void PrintTo(const Tampered& c, std::ostream* out) {
    *out << c.name;
}

class TamperedWindowsRecordFolder : public WindowsRecordFolder,
                                    public testing::WithParamInterface<Tampered> {};

// A record that another account could have written is no record: every
// line 1 then asks. Nothing is written into a folder that is not the
// user's alone.
TEST_P(TamperedWindowsRecordFolder, IsNotUsed) {
    ASSERT_EQ(WriteUserRecord("answers", "kept"), std::nullopt);
    if (const std::optional<std::string> whyNot = GetParam().tamper(Records())) {
        GTEST_SKIP() << *whyNot;
    }
    const UserRecord read = ReadUserRecord("answers");
    EXPECT_EQ(read.state, UserRecord::State::Unusable);
    if (GetParam().folder) {
        EXPECT_NE(WriteUserRecord("answers", "changed"), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TamperedWindowsRecordFolder,
    testing::Values(
        Tampered{"a_folder_every_user_may_add_files_to",
                 [](const fs::path& records) {
                     return GrantEveryone(records.string(), FILE_GENERIC_READ | FILE_ADD_FILE);
                 },
                 true},
        Tampered{"a_record_every_user_may_write",
                 [](const fs::path& records) {
                     return GrantEveryone((records / "answers").string(),
                                          FILE_GENERIC_READ | FILE_GENERIC_WRITE);
                 },
                 false},
        Tampered{"a_folder_of_another_account",
                 [](const fs::path& records) { return GiveToAnotherAccount(records.string()); },
                 true},
        Tampered{"a_record_of_another_account",
                 [](const fs::path& records) {
                     return GiveToAnotherAccount((records / "answers").string());
                 },
                 false},
        Tampered{"a_link_in_place_of_the_record",
                 [](const fs::path& records) -> std::optional<std::string> {
                     if (UnderWine()) {
                         // It makes one, but its opens of it show no reparse point.
                         return "Wine shows no symbolic link as one";
                     }
                     fs::rename(records / "answers", records / "real");
                     if (!CreateSymbolicLinkW((records / "answers").c_str(), L"real",
                                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
                         return "this system makes no symbolic link here";
                     }
                     return std::nullopt;
                 },
                 false}),
    [](const testing::TestParamInfo<Tampered>& c) { return c.param.name; });

} // namespace
