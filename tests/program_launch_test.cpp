/*
 * Launches a real process and looks at it from outside. A shell script stands in for the launched
 * program and writes its pid, its session and the state of one descriptor to a file; the test
 * polls for that file, then compares the values with its own process. Launches that cannot succeed
 * are expected to return false.
 */
#include "platform/posix/program_launch.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tries up to 400 times, 25 ms apart, so a condition that never holds costs about ten seconds.
bool WaitFor(const auto& condition) {
    for (int waited = 0; waited < 400; ++waited) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The state letter of a process ("Z" for a zombie), or "" once it is gone.
std::string ProcessState(pid_t pid) {
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may itself contain spaces or a ')', so the search
    // is for the last one: "42 (a) b) S 1" gives "S".
    const std::size_t afterName = stat.rfind(')');
    return afterName == std::string::npos ? "" : stat.substr(afterName + 2, 1);
}

// A program that records its pid, its session and whether it holds the
// descriptor number it is given, then ends.
class LaunchedProgram : public testing::Test {
protected:
    void SetUp() override {
        // sed drops everything through the name, which leaves the state as $1 and the session as
        // $4. The rename makes the record appear only once it is complete, so a reader that sees
        // it can parse it.
        WriteBytes(standIn, "#!/bin/sh\n"
                            "set -- $(sed 's/.*) //' /proc/$$/stat)\n"
                            "held=no; [ -e /proc/$$/fd/$FD ] && held=yes\n"
                            "echo \"$$ $4 $held\" > record.part && mv record.part record\n");
        fs::permissions(standIn, fs::perms::owner_all);
    }

    TemporaryFolder folder;
    const fs::path standIn = folder.Path() / "stand-in";
};

TEST_F(LaunchedProgram, RunsInASessionOfItsOwnHoldsNoDescriptorOfOursAndIsReaped) {
    // A descriptor someone opened without close-on-exec.
    const int inheritable = open(".", O_RDONLY);
    ASSERT_GE(inheritable, 0);
    setenv("FD", std::to_string(inheritable).c_str(), 1);

    ASSERT_TRUE(posix::LaunchProgram(standIn.string(), {"ignored"}));

    ASSERT_TRUE(WaitFor([] { return fs::exists("record"); })) << "the program never ran";
    // Closed only now: the script must have looked while the descriptor was still open here, or
    // "no" would prove nothing.
    close(inheritable);
    pid_t pid = 0;
    pid_t session = 0;
    std::string held;
    std::istringstream(ReadBytes("record")) >> pid >> session >> held;
    EXPECT_EQ(session, pid) << "it leads a session of its own";
    EXPECT_NE(session, getsid(0));
    EXPECT_EQ(held, "no") << "our descriptor reached it";
    // A zombie keeps its /proc entry, so the state becomes empty only after the process has been
    // reaped.
    EXPECT_TRUE(WaitFor([pid] { return ProcessState(pid).empty(); }))
        << "it stayed behind in state " << ProcessState(pid);
}

TEST(Launch, AProgramThatCannotBeExecutedIsReportedAsNotStarted) {
    TemporaryFolder folder;
    WriteBytes("not executable", "#!/bin/sh\n");
    EXPECT_FALSE(posix::LaunchProgram((folder.Path() / "not executable").string(), {}));
    EXPECT_FALSE(posix::LaunchProgram("no-such-program-anywhere-on-path", {}));
    EXPECT_FALSE(posix::LaunchProgram("", {}));
}

} // namespace
