/*
 * Checks what closing the form does when the last Add may not have reached the disk. Each test
 * loads a one-entry ziplog.ini, adds B through scripted answers while a file system that can be
 * told to fail decides whether the save works, and then closes. The outcome is read from the
 * scripted runtime (ended, questions, messages, rows) and from the bytes of ziplog.ini. The order
 * matters: the file is written before Form_Load, and the fault switches are set just before the
 * step they are meant to hit.
 */
#include "app/form1.h"
#include "app/form1_window.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// The file as it is before the Add. Finding it unchanged after Close proves that neither save went
// through.
const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}});
// The file once the Add has been saved, whether by the Add itself or by the second try at Close.
const std::string WithB = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}});

// One path through Close: how the two saves go, which way the window is closed, and what must
// follow. The fault flags are independent, so a failed Add can be followed by a save that works.
struct CloseCase {
    std::string name;
    bool changeUnsaved;   // the save after the Add failed
    bool stillFailing;    // and the one at Close fails too
    bool closeBox;        // closed by the close box, not by "Close"
    std::deque<bool> yes; // the answers to the question
    // True demands exactly one question, false demands none.
    bool asked;
    bool ended;
    std::string fileAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CloseCase. Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

// Members are built in the order they are declared and destroyed in reverse. The form is
// constructed from runtime and files, so it has to stay below them.
class Closing : public testing::TestWithParam<CloseCase> {
protected:
    // Both ways of closing go through here so that the same expectations can be applied to each.
    void Close(bool byCloseBox) {
        if (byCloseBox) {
            // The close box has no handler to call directly, so the request is sent as an event
            // under the window's name, which also tests that the event is wired up.
            FireEvent(form.Events(), Form1Window().name, WindowEvent::CloseRequest);
        } else {
            form.Command4_Click();
        }
    }

    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

TEST_P(Closing, EndsAtOnceUnlessAShownChangeWouldBeLostAndThenAsks) {
    const CloseCase& c = GetParam();
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    // Set only after loading, so that the first save it can affect is the one made by the Add.
    files.replacementsFail = c.changeUnsaved;
    // Answers are used in the order of the prompts, path first and then name, giving the entry B
    // with path b.zip.
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    // From here on the switch governs the save tried at Close. In "saved_by_the_second_try" it
    // goes from true to false, so the Add's save fails and this one succeeds.
    files.replacementsFail = c.stillFailing;
    runtime.yesOrNoAnswers = c.yes;
    // A failed Add may already have left messages, so only the growth in their number during Close
    // is compared.
    const std::size_t messagesBefore = runtime.messages.size();

    Close(c.closeBox);

    EXPECT_EQ(runtime.ended, c.ended);
    EXPECT_EQ(runtime.messages.size(), messagesBefore) << "a question, not a message";
    if (c.asked) {
        // An ASSERT, because questions[0] below must not be read from an empty list.
        ASSERT_EQ(runtime.questions.size(), 1u);
        EXPECT_THAT(runtime.questions[0],
                    HasSubstr("\"ziplog.ini\" could not be saved (No space left on device)"));
        EXPECT_THAT(runtime.questions[0], HasSubstr("Close Tarnwell anyway"));
    } else {
        EXPECT_THAT(runtime.questions, testing::IsEmpty());
    }
    EXPECT_EQ(ReadBytes("ziplog.ini"), c.fileAfter);
    // B stays in the shown list even where its save failed. That is why closing could lose
    // something the user can see.
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "B"}));
}

// The expected file follows from the two fault flags: with both set, no save succeeds and StartLog
// remains, otherwise one of them writes WithB. Only the cases with both set ask, and there the
// answer decides: false keeps the program running, true ends it with B missing from the file. The
// close box repeats the saved, stay and anyway cases to show that it follows the same rules as the
// button.
INSTANTIATE_TEST_SUITE_P(Cases, Closing,
                         testing::Values(CloseCase{.name = "everything_saved",
                                                   .changeUnsaved = false,
                                                   .stillFailing = false,
                                                   .closeBox = false,
                                                   .yes = {},
                                                   .asked = false,
                                                   .ended = true,
                                                   .fileAfter = WithB},
                                         CloseCase{.name = "saved_by_the_second_try",
                                                   .changeUnsaved = true,
                                                   .stillFailing = false,
                                                   .closeBox = false,
                                                   .yes = {},
                                                   .asked = false,
                                                   .ended = true,
                                                   .fileAfter = WithB},
                                         CloseCase{.name = "stay",
                                                   .changeUnsaved = true,
                                                   .stillFailing = true,
                                                   .closeBox = false,
                                                   .yes = {false},
                                                   .asked = true,
                                                   .ended = false,
                                                   .fileAfter = StartLog},
                                         CloseCase{.name = "close_anyway",
                                                   .changeUnsaved = true,
                                                   .stillFailing = true,
                                                   .closeBox = false,
                                                   .yes = {true},
                                                   .asked = true,
                                                   .ended = true,
                                                   .fileAfter = StartLog},
                                         CloseCase{.name = "the_close_box_saved",
                                                   .changeUnsaved = false,
                                                   .stillFailing = false,
                                                   .closeBox = true,
                                                   .yes = {},
                                                   .asked = false,
                                                   .ended = true,
                                                   .fileAfter = WithB},
                                         CloseCase{.name = "the_close_box_stay",
                                                   .changeUnsaved = true,
                                                   .stillFailing = true,
                                                   .closeBox = true,
                                                   .yes = {false},
                                                   .asked = true,
                                                   .ended = false,
                                                   .fileAfter = StartLog},
                                         CloseCase{.name = "the_close_box_anyway",
                                                   .changeUnsaved = true,
                                                   .stillFailing = true,
                                                   .closeBox = true,
                                                   .yes = {true},
                                                   .asked = true,
                                                   .ended = true,
                                                   .fileAfter = StartLog}));

// Another program changed the file and no backup of its version could be
// made, so the save after an Add left the file alone: Close asks before the
// Add is lost.
TEST(ClosingAfterAnOutsideChange, AsksWhenItsBackupFailedSoTheChangeIsUnsaved) {
    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    const std::string outside = ZipLogText("ark", {{"A", "a.zip"}, {"Typed by hand", "x.zip"}});
    // Written after Form_Load, so the file on disk no longer matches what the form has read.
    WriteBytes("ziplog.ini", outside);
    // This switch, not replacementsFail, is the one needed here: the backup is a new file, and its
    // failure is what holds back the save.
    files.newFilesFail = true;
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    runtime.yesOrNoAnswers = {false};

    form.Command4_Click();

    EXPECT_FALSE(runtime.ended);
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0], HasSubstr("changed outside Tarnwell"));
    EXPECT_THAT(runtime.questions[0], HasSubstr("Close Tarnwell anyway"));
    // The hand-typed entry must survive byte for byte, since no copy of it exists anywhere else.
    EXPECT_EQ(ReadBytes("ziplog.ini"), outside);
}

// Staying must not use up the unsaved change: a later Close has to try the save again and, when it
// works, end without asking.
TEST(ClosingAfterStaying, SavesOnceTheFileCanBeWrittenAgain) {
    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
    WriteBytes("ziplog.ini", StartLog);
    form.Form_Load();
    files.replacementsFail = true;
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    runtime.yesOrNoAnswers = {false};
    form.Command4_Click();
    // Without this stop the second Close would be tried on a program that has already ended, and
    // the checks below would prove nothing.
    ASSERT_FALSE(runtime.ended);

    files.replacementsFail = false;
    form.Command4_Click();

    EXPECT_TRUE(runtime.ended);
    // The list keeps growing over the whole test, so the single entry is the question of the first
    // Close and the second asked none.
    EXPECT_EQ(runtime.questions.size(), 1u);
    EXPECT_EQ(ReadBytes("ziplog.ini"), WithB);
}

} // namespace
