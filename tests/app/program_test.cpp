/*
 * Runs a whole program start against a scripted runtime whose reply to the claim on the catalogue
 * is chosen by the case. RunProgram works on a real ziplog.ini, and the test then compares the
 * exit code, the messages, the rows shown and the bytes left in the file. Together these show that
 * only a granted claim leads to a window and to a rewritten catalogue.
 */
#include "app/program.h"
#include "platform/file_system.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

namespace {

// Not in the form the program writes, so a start-up that reads it rewrites it.
const std::string LogWithLoneLineEnds = "ark\nA\na.zip\n";

// The last row below fills these fields by position, so their order matters to it.
struct ClaimCase {
    std::string name;
    CatalogueClaim claim;
    int exitCode;
    bool windowOpened;
    std::vector<std::string> messages;
};

void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.name;
}

class Start : public testing::TestWithParam<ClaimCase> {};

TEST_P(Start, OpensAWindowOnlyOnACatalogueNoOtherWindowShows) {
    const ClaimCase& c = GetParam();
    // Declared first and therefore destroyed last, after the file system and the runtime that are
    // used with it.
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", LogWithLoneLineEnds);
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    runtime.claim = c.claim;

    EXPECT_EQ(RunProgram(runtime, *files), c.exitCode);

    // Holds for every row: the claim names the program and the file even when it is then turned
    // down.
    EXPECT_EQ(runtime.claimedFor,
              std::make_pair(std::string("Tarnwell"), std::string("ziplog.ini")));
    EXPECT_EQ(runtime.ran, c.windowOpened);
    EXPECT_EQ(runtime.messages, c.messages);
    // One title is expected for each message, so a row without messages expects no titles either.
    EXPECT_EQ(runtime.messageTitles, std::vector<std::string>(c.messages.size(), "Tarnwell"));
    // The line ends tell whether start-up wrote the file. With a window, each lone line feed has
    // become CR LF; without one, the bytes must be just as they were, because another window is
    // showing that catalogue.
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              c.windowOpened ? "ark\r\nA\r\na.zip\r\n" : LogWithLoneLineEnds);
    EXPECT_EQ(runtime.rows,
              c.windowOpened ? std::vector<std::string>{"A"} : std::vector<std::string>{});
}

// Handing over to the open window counts as success, so it exits with 0 and says nothing. The two
// claims that leave the user without a window exit with 1 and explain why in a single message.
INSTANTIATE_TEST_SUITE_P(
    Cases, Start,
    testing::Values(
        ClaimCase{.name = "first_window",
                  .claim = CatalogueClaim::Granted,
                  .exitCode = 0,
                  .windowOpened = true,
                  .messages = {}},
        ClaimCase{.name = "handed_to_the_open_window",
                  .claim = CatalogueClaim::HandedOver,
                  .exitCode = 0,
                  .windowOpened = false,
                  .messages = {}},
        ClaimCase{.name = "the_open_window_does_not_answer",
                  .claim = CatalogueClaim::Unanswered,
                  .exitCode = 1,
                  .windowOpened = false,
                  .messages = {"Tarnwell is already open on the ziplog.ini of this folder, but its "
                               "window does not answer.\nClose that Tarnwell, then start it "
                               "again."}},
        ClaimCase{"the_open_window_is_on_another_display",
                  CatalogueClaim::OpenOnAnotherDisplay,
                  1,
                  false,
                  {"Tarnwell is already open on the ziplog.ini of this folder, on "
                   "another display.\nClose that Tarnwell, then start it again "
                   "here."}}));

} // namespace
