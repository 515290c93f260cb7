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

TEST(Debris, TemporaryFilesOfEndedSavesGoAndThoseOfRunningOnesStay) {
    TemporaryFolder folder;
    const DWORD endedNumber = EndedProcess();
    ASSERT_NE(endedNumber, 0u);
    const std::string ended = std::to_string(endedNumber);
    const std::string running = std::to_string(GetCurrentProcessId());
    for (const std::string& name :
         {std::string("ziplog.ini"), "ziplog.ini.new-" + ended + "-1",
          "ziplog.ini.bak.new-" + ended + "-2", "ziplog.ini.new-" + running + "-3",
          "other.ini.new-" + ended + "-1", "ziplog.ini.new-" + ended + "-x"}) {
        WriteBytes(name, "half a catalogue");
    }
    CreateFileSystem()->RemoveDebris("ziplog.ini");

    EXPECT_EQ(Names(), (std::set<std::string>{"ziplog.ini", "ziplog.ini.new-" + running + "-3",
                                              "other.ini.new-" + ended + "-1",
                                              "ziplog.ini.new-" + ended + "-x"}));
}

} // namespace
