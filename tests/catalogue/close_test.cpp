/*
 * Checks what closing the window does to a change that may not have reached "ziplog.ini". The
 * tests write a catalogue, load the form, mostly add an entry B while chosen file operations fail,
 * then close by the button or the close box. Results are read from three places: the scripted
 * runtime (rows, messages, questions, whether the run ended), the bytes of the file, and in one
 * test the form's own entries. The failure switches and scripted answers must be set before the
 * click they are meant for, since the click does its work at once. One fixture holds the form and
 * its fakes, and the parameterized suites build on it.
 */
#include "app/form1.h"
#include "app/form1_window.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/form1_probe.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// The catalogue before the Add. A test that finds these bytes again at the end knows that nothing
// was saved over them.
const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}});
// The catalogue once the Add of B has been saved, with B after A. It is compared byte for byte, so
// a change to the written form shows up here too.
const std::string WithB = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}});

// One run of Add and then Close: which of the two saves fail, how the window is closed, and what
// must have happened afterwards.
struct CloseCase {
    std::string name;
    bool changeUnsaved;   // the save after the Add failed
    bool stillFailing;    // and the one at Close fails too
    bool closeBox;        // closed by the close box, not by "Close"
    std::deque<bool> yes; // the answers to the question
    // True only when both saves fail. One save that works, whether after the Add or at Close,
    // leaves nothing to lose and so nothing to ask.
    bool asked;
    bool ended;
    // The exact bytes of "ziplog.ini" after Close: StartLog when neither save got through,
    // otherwise WithB.
    std::string fileAfter;
};

// GoogleTest finds this overload by the parameter's type and prints the case name in its output.
// Without it a struct like this is shown as raw bytes.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

// The window on a catalogue of the user's, where an Add may be made.
class ClosingAfterAnAdd : public testing::Test {
protected:
    // The file must be there before Form_Load, which reads it. Tests set their failure switches
    // after this call, so the load itself goes undisturbed.
    void Open() {
        WriteBytes("ziplog.ini", StartLog);
        form.Form_Load();
    }
    // The form asks for the path first and the name second, so the answers are queued in that
    // order: "b.zip", then "B". The result is the entry {"B", "b.zip"} that WithB holds.
    void AddB() {
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the folder outlives the form, and the form gets references to a runtime and a
    // file system that already exist.
    TemporaryFolder folder;
    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

class Closing : public ClosingAfterAnAdd, public testing::WithParamInterface<CloseCase> {
protected:
    // Takes either way out of the window, so that one set of expectations covers both and they
    // cannot drift apart.
    void Close(bool byCloseBox) {
        if (byCloseBox) {
            // The close box has no click handler to call. The request is sent as an event to the
            // window by name, which also tests that the form listens for it.
            FireEvent(form.Events(), Form1Window().name, WindowEvent::CloseRequest);
        } else {
            form.Command4_Click();
        }
    }
};

TEST_P(Closing, EndsAtOnceUnlessAShownChangeWouldBeLostAndThenAsks) {
    const CloseCase& c = GetParam();
    Open();
    // The switch is set twice: here for the save that follows the Add, and again after AddB for
    // the save tried at Close. In "saved_by_the_second_try" it goes from true to false, so the
    // first save fails and the second one writes WithB.
    files.replacementsFail = c.changeUnsaved;
    AddB();
    files.replacementsFail = c.stillFailing;
    runtime.yesOrNoAnswers = c.yes;
    // Counted after the Add, because a failed save may already have given a message there. Only a
    // message added by Close makes the later comparison fail.
    const std::size_t messagesBefore = runtime.messages.size();

    Close(c.closeBox);

    EXPECT_EQ(runtime.ended, c.ended);
    EXPECT_EQ(runtime.messages.size(), messagesBefore) << "a question, not a message";
    if (c.asked) {
        // An ASSERT, not an EXPECT: with no question recorded, the questions[0] below would read
        // past the end of an empty list.
        ASSERT_EQ(runtime.questions.size(), 1u);
        EXPECT_THAT(runtime.questions[0],
                    HasSubstr("\"ziplog.ini\" could not be saved (No space left on device)"));
        EXPECT_THAT(runtime.questions[0], HasSubstr("Close Tarnwell anyway"));
    } else {
        EXPECT_THAT(runtime.questions, testing::IsEmpty());
    }
    EXPECT_EQ(ReadBytes("ziplog.ini"), c.fileAfter);
    // The list shows the added entry in all cases, even where the file still holds StartLog.
    // Neither a failed save nor the question takes B back out.
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "B"}));
}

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
TEST_F(ClosingAfterAnAdd, AsksWhenTheBackupOfAnOutsideChangeFailedSoTheAddIsUnsaved) {
    // The outside version is written only after the form has loaded StartLog, so the save after
    // the Add meets a file that differs from what was read.
    Open();
    // Not in Tarnwell's form: kept as a backup, not taken in.
    const std::string outside =
        HandEdited(ZipLogText("ark", {{"A", "a.zip"}, {"Typed by hand", "x.zip"}}));
    WriteBytes("ziplog.ini", outside);
    // Stays on through Close, so the save tried there is stopped in the same way as the one after
    // the Add.
    files.newFilesFail = true;
    AddB();
    runtime.yesOrNoAnswers = {false};

    form.Command4_Click();

    EXPECT_FALSE(runtime.ended);
    ASSERT_EQ(runtime.questions.size(), 1u);
    EXPECT_THAT(runtime.questions[0], HasSubstr("changed outside Tarnwell"));
    EXPECT_THAT(runtime.questions[0], HasSubstr("Close Tarnwell anyway"));
    // The other program's bytes are still there in full. Losing them without a backup would be
    // worse than leaving the Add unsaved.
    EXPECT_EQ(ReadBytes("ziplog.ini"), outside);
}

// Another Tarnwell saved while a change here was unsaved: Close keeps that
// version as a backup rather than merging it into entries the list, left
// as it is by the question, would no longer show.
TEST_F(ClosingAfterAnAdd, KeepsAnOutsideSaveAsABackupAndTheListAsShown) {
    // The order builds the conflict: the Add fails to save first, and only then is the other
    // version written. Close thus finds an unsaved change of its own and a newer file at once.
    Open();
    files.replacementsFail = true;
    AddB();
    const std::string theirs = ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}});
    WriteBytes("ziplog.ini", theirs);
    runtime.yesOrNoAnswers = {false};

    form.Command4_Click();

    ASSERT_FALSE(runtime.ended);
    std::vector<std::string> names;
    // Reads the entries the form holds, not the rows it shows. Had T been merged in during the
    // Close that was answered No, the names would be A, B, T against the rows A, B.
    Form1Probe::CatalogueOf(form).ZipEntries.ForEachEntry(
        [&](const ZipEntry& entry) { names.push_back(entry.ZipName); });
    EXPECT_EQ(names, runtime.rows) << "the list shows the entries its rows stand for";
    EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "B"}));

    // With writing possible again, the second Close ends the run. The file becomes WithB without
    // T, and T survives in "ziplog.ini.bak".
    files.replacementsFail = false;
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended);
    EXPECT_EQ(ReadBytes("ziplog.ini"), WithB);
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), theirs);
}

// Answering No must leave the change marked as unsaved, or the next Close would end without
// writing it.
TEST_F(ClosingAfterAnAdd, ThatStayedSavesOnceTheFileCanBeWrittenAgain) {
    Open();
    files.replacementsFail = true;
    AddB();
    runtime.yesOrNoAnswers = {false};
    form.Command4_Click();
    ASSERT_FALSE(runtime.ended);

    files.replacementsFail = false;
    form.Command4_Click();

    EXPECT_TRUE(runtime.ended);
    // Still the one question from the first Close. The second one saved, so it had nothing to ask.
    EXPECT_EQ(runtime.questions.size(), 1u);
    EXPECT_EQ(ReadBytes("ziplog.ini"), WithB);
}

// A catalogue that is not saved for the whole run (read-only, unreadable, no
// catalogue at all): each change says so, and Close asks before the list's
// changes are lost, as after a failed save.
struct LeftAloneCase {
    std::string name;
    // A function and not a ready file, because the cases are built outside the tests. It runs in
    // the test body, when the fixture and its temporary folder exist.
    std::function<void()> makeFile;
    std::string whyNotSaved; // in the question at Close
};

void PrintTo(const LeftAloneCase& c, std::ostream* out) {
    *out << c.name;
}

class ClosingLeftAlone : public ClosingAfterAnAdd,
                         public testing::WithParamInterface<LeftAloneCase> {};

TEST_P(ClosingLeftAlone, AsksBeforeTheListsChangeIsLost) {
    const LeftAloneCase& c = GetParam();
    c.makeFile();
    form.Form_Load();
    AddB();
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_THAT(runtime.messages, testing::Not(testing::IsEmpty()));
    EXPECT_THAT(runtime.messages.back(), HasSubstr("This change cannot be saved"));

    // One answer for each Close, used in order: the first click gets No and stays, the second gets
    // Yes and ends. Both must ask, which the count of two questions confirms.
    runtime.yesOrNoAnswers = {false, true};
    form.Command4_Click();
    EXPECT_FALSE(runtime.ended) << "No keeps the window";
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended) << "Yes closes all the same";

    ASSERT_EQ(runtime.questions.size(), 2u);
    EXPECT_THAT(runtime.questions[0], HasSubstr(c.whyNotSaved));
    EXPECT_THAT(runtime.questions[0], HasSubstr("Close Tarnwell anyway"));
}

// The same files without an Add. A catalogue that cannot be saved is no reason to ask by itself;
// only a change that would be lost is.
TEST_P(ClosingLeftAlone, EndsAtOnceWhenNothingChanged) {
    GetParam().makeFile();
    form.Form_Load();
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended);
    EXPECT_THAT(runtime.questions, testing::IsEmpty());
}

// The bytes go in first, since the file refuses ordinary writing afterwards. The remove option
// clears just the three write bits and leaves the read bits, so the form can still load the file.
void WriteReadOnly(const std::string& bytes) {
    namespace fs = std::filesystem;
    WriteBytes("ziplog.ini", bytes);
    fs::permissions("ziplog.ini",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Two cases load a list and cannot write it, two cannot load one at all. The last file is a single
// line of 70000 characters, above 64 KiB, which is 65536. The expected texts are parts of the
// question, not the whole of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingLeftAlone,
    testing::Values(
        LeftAloneCase{.name = "read_only",
                      .makeFile = [] { WriteReadOnly(StartLog); },
                      .whyNotSaved = "\"ziplog.ini\" is read-only"},
        LeftAloneCase{.name = "read_only_in_another_form",
                      .makeFile = [] { WriteReadOnly("ark\nA\na.zip\n\n"); },
                      .whyNotSaved = "\"ziplog.ini\" is read-only"},
        LeftAloneCase{.name = "a_folder_of_that_name",
                      .makeFile = [] { std::filesystem::create_directory("ziplog.ini"); },
                      .whyNotSaved = "could not be read when Tarnwell started"},
        LeftAloneCase{.name = "a_line_over_64_KiB",
                      .makeFile = [] { WriteBytes("ziplog.ini", std::string(70000, 'x')); },
                      .whyNotSaved = "is not a catalogue Tarnwell can read"}));

} // namespace
