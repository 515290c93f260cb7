#include "platform/file_system.h"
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

    ASSERT_EQ(win32::LaunchProgram(program, argument), win32::Launch::Started);

    const auto [commandLine, ownName] = RecordOnceRun();
    EXPECT_EQ(ownName, program);
    EXPECT_TRUE(commandLine == program + " " + argument ||
                commandLine == "\"" + program + "\" " + argument)
        << commandLine;
}

INSTANTIATE_TEST_SUITE_P(Folders, StartedProgram, testing::Values("zips", "Archive Program"));

// cmd.exe reads a batch file's command line as commands of its own, so an
// archive's name could run anything: batch files are never started.
class BatchFileOnLineOne : public testing::TestWithParam<const char*> {
protected:
    TemporaryFolder folder;
};

TEST_P(BatchFileOnLineOne, IsNotStartedAndNoPartOfTheArchivesNameRuns) {
    WriteBytes("open.bat", "@echo ran> ran.txt\r\n");
    WriteBytes("open.cmd", "@echo ran> ran.txt\r\n");
    const std::string program = (folder.Path() / GetParam()).string();

    EXPECT_EQ(win32::LaunchProgram(program, "x&mkdir INJECTED&.zip"),
              win32::Launch::BatchFileRefused);

    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists("ran.txt")) << "the batch file ran";
    EXPECT_FALSE(fs::exists("INJECTED")) << "the archive's name ran as a command";
}

INSTANTIATE_TEST_SUITE_P(Names, BatchFileOnLineOne,
                         testing::Values("open.bat", "OPEN.CMD", "Open.Bat.", "open.cmd  "));

// A file type of the test's own, opened by the stand-in, for as long as the
// test lasts.
class OwnFileType : public testing::Test {
protected:
    void SetUp() override {
        const std::string command = "\"" + StandIn().string() + "\" \"%1\"";
        ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".tarnwelltest", REG_SZ, "TarnwellTest", 0),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "TarnwellTest\\shell\\open\\command", REG_SZ,
                               command.c_str(), 0),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ".tarnwelltest");
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "TarnwellTest");
    }

    TemporaryFolder folder;
};

class OpenedFile : public OwnFileType, public testing::WithParamInterface<const char*> {};

TEST_P(OpenedFile, ReachesTheDefaultApplicationAsItStands) {
    const std::string archive = (folder.Path() / GetParam()).string();
    WriteBytes(archive, "PK\x03\x04");

    ASSERT_TRUE(win32::OpenWithDefaultApplication(archive));

    const auto [commandLine, ownName] = RecordOnceRun();
    EXPECT_NE(commandLine.find(GetParam()), std::string::npos) << commandLine;
}

INSTANTIATE_TEST_SUITE_P(Names, OpenedFile,
                         testing::Values("plain.tarnwelltest", "100%PATH%.tarnwelltest",
                                         "50%.tarnwelltest"));

// Folders nested below the test's folder until the path is longer than 260
// characters; made, and taken away, in the "\\?\" form that takes them.
class LongPath : public testing::Test {
protected:
    void SetUp() override {
        std::string path = folder.Path().string();
        for (char part = 'a'; path.size() <= 300; ++part) {
            path += "\\" + std::string(60, part);
            made.push_back(path);
            ASSERT_TRUE(CreateDirectoryW(Long(path).c_str(), nullptr));
        }
    }
    void TearDown() override {
        for (const std::string& file : files) {
            DeleteFileW(Long(file).c_str());
        }
        for (auto at = made.rbegin(); at != made.rend(); ++at) {
            RemoveDirectoryW(Long(*at).c_str());
        }
    }
    static std::wstring Long(const std::string& path) {
        return L"\\\\?\\" + std::wstring(path.begin(), path.end());
    }
    std::string Place(const std::string& name) {
        files.push_back(made.back() + "\\" + name);
        return files.back();
    }

    TemporaryFolder folder;
    std::vector<std::string> made;
    std::vector<std::string> files;
};

TEST_F(LongPath, AnArchiveThereIsFoundAndAProgramThereStarts) {
    const std::string archive = Place("tax papers.zip");
    HANDLE file = CreateFileW(Long(archive).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "PK\x03\x04", 4, &written, nullptr);
    CloseHandle(file);
    const std::string program = Place("zip.exe");
    ASSERT_TRUE(CopyFileW(StandIn().wstring().c_str(), Long(program).c_str(), TRUE));

    const FileCheck check = CreateFileSystem()->Check(archive);
    EXPECT_EQ(check.kind, FileCheck::Kind::File) << check.problem;
    EXPECT_EQ(check.length, 4u);
    EXPECT_TRUE(check.readable);

    ASSERT_EQ(win32::LaunchProgram(program, archive), win32::Launch::Started);
    const auto [commandLine, ownName] = RecordOnceRun();
    EXPECT_NE(commandLine.find(" " + archive), std::string::npos) << commandLine;
}

} // namespace
