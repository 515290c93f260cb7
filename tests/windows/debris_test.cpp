#include "platform/file_system.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <set>
#include <windows.h>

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
        return 0;
    }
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

// What a save that was cut short leaves: "NAME.tarnwell-save-PID-COUNT".
std::string Leftover(const std::string& madeFor, const std::string& process,
                     const std::string& count = "1") {
    return madeFor + ".tarnwell-save-" + process + "-" + count;
}

TEST(Debris, TemporaryFilesOfEndedSavesGoAndEverythingElseStays) {
    TemporaryFolder folder;
    const DWORD endedNumber = EndedProcess();
    ASSERT_NE(endedNumber, 0u);
    const std::string ended = std::to_string(endedNumber);
    const std::string running = std::to_string(GetCurrentProcessId());
    const std::set<std::string> gone = {
        Leftover("ziplog.ini", ended),
        Leftover("ziplog.ini.bak", ended, "2"),
        Leftover("ziplog.ini.3.bak", ended),
    };
    const std::set<std::string> kept = {
        "ziplog.ini",
        Leftover("ziplog.ini", running, "3"), // its save is still running
        Leftover("other.ini", ended),         // another file's
        Leftover("ziplog.ini.old", ended),    // named by someone else
        Leftover("ziplog.ini.03.bak", ended),
        Leftover("ziplog.ini", ended, "x"),
        Leftover("ziplog.ini", ended, "05"),
        "ziplog.ini.new-" + ended + "-1",
        "ziplog.ini.new-2024-05",
    };
    for (const std::set<std::string>* names : {&gone, &kept}) {
        for (const std::string& name : *names) {
            WriteBytes(name, "some bytes");
        }
    }
    const std::string folderName = Leftover("ziplog.ini", ended, "9");
    fs::create_directory(folderName);
    CreateFileSystem()->RemoveDebris("ziplog.ini");

    std::set<std::string> left = kept;
    left.insert(folderName);
    EXPECT_EQ(Names(), left);
}

} // namespace
