#include "platform/win32/program_launch.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// The stand-in is built beside this test program.
fs::path StandIn() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / "record_command_line.exe";
}

// What the stand-in kept, once it has run: its command line and the name it
// read as its own. Empty if it never ran.
std::pair<std::string, std::string> RecordOnceRun() {
    for (int waited = 0; waited < 200 && !fs::exists("command line.txt"); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string record = ReadBytes("command line.txt");
    const std::size_t firstEnd = record.find('\n');
    if (firstEnd == std::string::npos || record.back() != '\n') {
        return {};
    }
    return {record.substr(0, firstEnd), record.substr(firstEnd + 1, record.size() - firstEnd - 2)};
}

class StartedProgram : public testing::TestWithParam<const char*> {
protected:
    TemporaryFolder folder;
};

// The argument goes unquoted after one space, as stored, whatever folder the
// archive program lies in.
TEST_P(StartedProgram, ReadsItsOwnNameFirstAndTheArgumentAsStored) {
    fs::create_directory(GetParam());
    const std::string program = (folder.Path() / GetParam() / "zip.exe").string();
    fs::copy_file(StandIn(), program);
    const std::string argument = "c:\\zips\\tax papers.zip";

    ASSERT_TRUE(win32::LaunchProgram(program, argument));

    const auto [commandLine, ownName] = RecordOnceRun();
    EXPECT_EQ(ownName, program);
    EXPECT_TRUE(commandLine == program + " " + argument ||
                commandLine == "\"" + program + "\" " + argument)
        << commandLine;
}

INSTANTIATE_TEST_SUITE_P(Folders, StartedProgram, testing::Values("zips", "Archive Program"));

} // namespace
