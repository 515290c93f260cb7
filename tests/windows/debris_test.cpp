/*
 * Runs RemoveDebris on real files in a temporary folder, one test for the names it takes and one
 * for the owner it heeds. Both build their names with Leftover from the number EndedProcess gives,
 * so that a file looks like the work of a save that can no longer be running. What the folder
 * still holds afterwards is the result.
 */
#include "platform/file_system.h"
#include "platform/win32/this_machine.h"
#include "platform/win32/this_user.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <set>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace fs = std::filesystem;

namespace {

// The number of a process that has run and ended.
DWORD EndedProcess() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    char commandLine[] = "cmd.exe /c exit 0";
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        // Zero says that no process could be started; both tests assert against it.
        return 0;
    }
    // Without this wait the number could still belong to a running process, whose leftovers have
    // to stay.
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

const std::string Random = "0123456789abcdef";

// What a save that was cut short leaves: "NAME.tarnwell-save-MACHINE-PID-RANDOM".
std::string Leftover(const std::string& madeFor, const std::string& process,
                     const std::string& random = Random,
                     const std::string& machine = ThisMachine()) {
    // On a machine called PC, Leftover("ziplog.ini", "1234") gives
    // "ziplog.ini.tarnwell-save-PC-1234-0123456789abcdef".
    return madeFor + ".tarnwell-save-" + machine + "-" + process + "-" + random;
}

TEST(Debris, TemporaryFilesOfEndedSavesGoAndEverythingElseStays) {
    TemporaryFolder folder;
    const DWORD endedNumber = EndedProcess();
    ASSERT_NE(endedNumber, 0u);
    const std::string ended = std::to_string(endedNumber);
    const std::string running = std::to_string(GetCurrentProcessId());
    // Made for the file itself, for its backup and for a numbered backup.
    const std::set<std::string> gone = {
        Leftover("ziplog.ini", ended),
        Leftover("ziplog.ini.bak", ended, "ffffffffffffffff"),
        Leftover("ziplog.ini.3.bak", ended),
    };
    // These miss the removable form in some respect: another machine, a running process, a backup
    // number with a leading zero, a random part one digit short or with an X in it.
    const std::set<std::string> kept = {
        "ziplog.ini",
        Leftover("ziplog.ini", running, "3333333333333333"), // its save is still running
        Leftover("ziplog.ini", ended, Random, "another-machine"),
        Leftover("other.ini", ended),      // another file's
        Leftover("ziplog.ini.old", ended), // named by someone else
        Leftover("ziplog.ini.03.bak", ended),
        Leftover("ziplog.ini", ended, "0123456789abcdeX"),
        Leftover("ziplog.ini", ended, "0123456789abcde"),
        // A save of an earlier Tarnwell, whose name tells no machine.
        "ziplog.ini.tarnwell-save-" + ended + "-1",
        "ziplog.ini.new-" + ended + "-1",
        "ziplog.ini.new-2024-05",
    };
    for (const std::set<std::string>* names : {&gone, &kept}) {
        for (const std::string& name : *names) {
            WriteBytes(name, "some bytes");
        }
    }
    // A folder whose name has the removable form in full stays too, because it is no file.
    const std::string folderName = Leftover("ziplog.ini", ended, "9999999999999999");
    fs::create_directory(folderName);
    CreateFileSystem()->RemoveDebris("ziplog.ini");

    std::set<std::string> left = kept;
    left.insert(folderName);
    EXPECT_EQ(Names(), left);
}

// A leftover of this machine's ended save, but a file another user owns:
// in a shared folder the name may be anyone's.
TEST(Debris, AnotherUsersFileNamedAsALeftoverStays) {
    TemporaryFolder folder;
    const DWORD ended = EndedProcess();
    ASSERT_NE(ended, 0u);
    const std::string name = Leftover("ziplog.ini", std::to_string(ended));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The owner is the local system account, and everyone gets full access: if the file stays, it
    // is for its owner and not because the rights forbid deleting it.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "O:SYD:(A;;GA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    // Windows lets only a privileged process give what it makes another
    // owner.
    if (file == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "this user may not make a file another user owns";
    }
    CloseHandle(file);
    // GetNamedSecurityInfoA points owner into the descriptor it allocates, so owner may be used
    // only until found is freed.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR found = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                    &owner, nullptr, nullptr, nullptr, &found),
              static_cast<DWORD>(ERROR_SUCCESS));
    const bool ownFile = IsThisUsersOwner(owner);
    LocalFree(found);
    if (ownFile) {
        GTEST_SKIP() << "the file system here keeps no owner but this user";
    }
    CreateFileSystem()->RemoveDebris("ziplog.ini");
    EXPECT_TRUE(fs::exists(name));
}

} // namespace
