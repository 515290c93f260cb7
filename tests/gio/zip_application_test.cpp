// Opening an archive in the desktop's program for ZIP files, with desktop
// settings of the test's own. GIO reads them once in a process, so each case
// runs in a child process of its own.
#include "platform/gio/default_application.h"
#include "tests/support/program_line_cases.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Outcome = ProgramStart::Outcome;

// An empty `exec` writes no settings at all. `received` is compared only when `outcome` is
// Started, and its "$" is filled in as in `exec`; `problem` is compared as it stands.
struct ZipProgramCase {
    std::string name;
    std::string exec; // the desktop entry's Exec, "$" for the test's folder; none when empty
    Outcome outcome;
    std::string problem;
    std::string received; // the stand-in's arguments, a line each, once it ran
};

void PrintTo(const ZipProgramCase& c, std::ostream* out) {
    *out << c.name;
}

// The relative names used here and the "$" paths in `exec` have to reach the same files, so the
// tests depend on the working folder being `folder`.
class ZipProgram : public testing::TestWithParam<ZipProgramCase> {
protected:
    void SetUp() override {
        for (const char* made : {"data/applications", "config", "system"}) {
            fs::create_directories(made);
        }
        // The arguments go to a second name first and are then renamed, so the test, which waits
        // for "received" to exist, can't read it half written.
        WriteBytes("stand-in", "#!/bin/sh\nprintf '%s\\n' \"$@\" > received.part && "
                               "mv received.part received\n");
        WriteBytes("no program", "PK\x03\x04 this is no program");
        // The script itself exists, but running it fails because its interpreter doesn't, hence
        // the expected "no file has that name".
        WriteBytes("gone interpreter", "#!/nowhere/sh\n");
        // Without execute permission the last two would fail for lack of it, not for the reasons
        // their cases expect.
        for (const char* program : {"stand-in", "no program", "gone interpreter"}) {
            fs::permissions(program, fs::perms::owner_all);
        }
        WriteBytes(archive, "PK\x03\x04");
    }

    // Opens the archive as a child process with these settings does.
    ProgramStart OpenInChild(const std::string& exec) {
        if (!exec.empty()) {
            const std::string line = InFolder(exec, folder.Path());
            WriteBytes("data/applications/tarnwell-test-zip.desktop",
                       "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + line +
                           "\nMimeType=application/zip;\n");
            // The default is named by the desktop entry's file name, so both strings must change
            // together.
            WriteBytes("config/mimeapps.list",
                       "[Default Applications]\napplication/zip=tarnwell-test-zip.desktop\n");
        }
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            alarm(20); // a child that hangs ends, and so does the read below
            const std::string base = folder.Path().string();
            // These must be set before the child's first use of GIO; set after the fork, they
            // leave the parent's environment alone.
            setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
            setenv("XDG_DATA_DIRS", (base + "/system").c_str(), 1);
            setenv("GIO_USE_VFS", "local", 1);
            const ProgramStart start = OpenInZipApplication(archive.string());
            // The outcome travels as one leading digit, so its value must stay within 0 to 9: a
            // value of 2 with the problem "x" is sent as "2x".
            const std::string told =
                std::to_string(static_cast<int>(start.outcome)) + start.problem;
            // Leaves at once, without running the rest of the test or the destructors, which would
            // otherwise clean up the parent's folder from the child.
            _exit(write(pipeEnds[1], told.data(), told.size()) == static_cast<ssize_t>(told.size())
                      ? 0
                      : 1);
        }
        // While the parent holds this end open, the read below would never see the end of the
        // answer.
        close(pipeEnds[1]);
        std::string told;
        char block[4096];
        // Reading comes before waitpid, so a child blocked on a full pipe can't leave both waiting
        // for each other.
        for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) > 0;) {
            told.append(block, static_cast<std::size_t>(got));
        }
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child did not answer within 20 seconds";
        // Guards `told[0]` below; no case expects "no answer", so this fails even the case that
        // expects NotFound.
        if (told.empty()) {
            return {Outcome::NotFound, "no answer"};
        }
        return {static_cast<Outcome>(told[0] - '0'), told.substr(1)};
    }

    // Must stay declared before `archive`, whose initializer uses it.
    TemporaryFolder folder;
    const fs::path archive = folder.Path() / "tax papers.zip";
};

// Whether the desktop's program for ZIP files started is known, and told,
// as it is for line 1's: one that is set but cannot run is no start.
TEST_P(ZipProgram, StartsOrSaysWhyNot) {
    const ZipProgramCase& c = GetParam();
    const ProgramStart start = OpenInChild(c.exec);
    EXPECT_EQ(start.outcome, c.outcome);
    EXPECT_EQ(start.problem, c.problem);
    if (c.outcome == Outcome::Started) {
        // The program runs on after the start is reported, so its file is polled for: 200 waits of
        // 50 ms make 10 seconds, cut short once it appears.
        for (int waited = 0; waited < 200 && !fs::exists("received"); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(fs::exists("received") ? ReadBytes("received") : "not within 10 seconds",
                  InFolder(c.received, folder.Path()));
    }
}

// In "field_codes_filled_in", %c becomes the entry's Name, %i vanishes as the entry has no Icon,
// %U becomes a file URI with the space as %20, and %% becomes one percent sign. With no file code,
// the path comes last.
INSTANTIATE_TEST_SUITE_P(
    Settings, ZipProgram,
    testing::Values(
        ZipProgramCase{.name = "none_is_set",
                       .exec = "",
                       .outcome = Outcome::NotFound,
                       .problem = "The desktop has no program set to open ZIP files",
                       .received = {}},
        ZipProgramCase{.name = "one_that_is_no_program",
                       .exec = "\"$/no program\" %f",
                       .outcome = Outcome::NotStarted,
                       .problem = "The desktop's program for ZIP files, Stand-in, could not be "
                                  "started: it is not a program that this system can run",
                       .received = {}},
        ZipProgramCase{.name = "one_whose_interpreter_is_gone",
                       .exec = "\"$/gone interpreter\" %f",
                       .outcome = Outcome::NotStarted,
                       .problem = "The desktop's program for ZIP files, Stand-in, could not be "
                                  "started: no file has that name",
                       .received = {}},
        ZipProgramCase{.name = "one_that_starts",
                       .exec = "$/stand-in %f",
                       .outcome = Outcome::Started,
                       .problem = {},
                       .received = "$/tax papers.zip\n"},
        ZipProgramCase{.name = "field_codes_filled_in",
                       .exec = "$/stand-in --name=%c %i %U --100%%",
                       .outcome = Outcome::Started,
                       .problem = {},
                       .received = "--name=Stand-in\nfile://$/tax%20papers.zip\n--100%\n"},
        ZipProgramCase{.name = "no_field_code_for_the_file",
                       .exec = "$/stand-in --view",
                       .outcome = Outcome::Started,
                       .problem = {},
                       .received = "--view\n$/tax papers.zip\n"}));

} // namespace
