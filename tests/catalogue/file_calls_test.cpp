// What a change costs in calls on the catalogue's file, through the window's
// handlers: a look before it (a share may send no notice), a look under the
// writers' lock, no read while those tell the file unchanged and one read
// when another program changed it or the last write was Tarnwell's own
// (another program may have written in its clock tick), the write, and a
// look at what the save wrote, so that the watch knows Tarnwell's own save
// without reading it while that tick lasts.
#include "app/form1.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/outside_writer.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Calls = std::map<std::string, int>;

const std::string StartLog = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}});

struct Window {
    TemporaryFolder folder;
    CountingFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

struct ChangeCalls {
    std::string name;
    std::function<void(Window&)> change;
    Calls calls;
    Entries shownAfter;
    CountingFileSystem::ChangeTimes changeTimes = CountingFileSystem::ChangeTimes::AMinuteBack;
};

void PrintTo(const ChangeCalls& c, std::ostream* out) {
    *out << c.name;
}

void AddC(Window& window) {
    window.runtime.answers = {"c.zip", "C"};
    window.form.Command1_Click();
}

// What every save of an unchanged file needs: the look under the lock, the
// lock, the end of an earlier write's marks, the file's other names, the
// write, and the look at what it wrote.
const Calls PlainSave = {{"end marks", 1}, {"lock", 1}, {"look", 3}, {"ties", 1}, {"write", 1}};

Calls With(Calls calls, const Calls& more) {
    for (const auto& [what, count] : more) {
        calls[what] += count;
    }
    return calls;
}

const ChangeCalls Changes[] = {
    {.name = "an_add",
     .change = AddC,
     .calls = PlainSave,
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}},
    {.name = "a_delete",
     .change =
         [](Window& window) {
             window.runtime.selectedRow = 0;
             window.form.Command2_Click();
         },
     .calls = PlainSave,
     .shownAfter = {{"B", "b.zip"}}},
    {.name = "an_add_after_another_program_saved",
     .change =
         [](Window& window) {
             SaveAsAnotherProgram(Writer::ByRename,
                                  ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"T", "t"}}));
             AddC(window);
         },
     .calls = With(PlainSave, {{"read", 1}}),
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}, {"T", "t"}, {"C", "c.zip"}}},
    {.name = "an_add_merged_with_a_save_made_while_it_asked",
     .change =
         [](Window& window) {
             window.runtime.whilePrompting = [] {
                 SaveAsAnotherProgram(
                     Writer::ByRename,
                     ZipLogText("ark", {{"T", "t"}, {"A", "a.zip"}, {"B", "b.zip"}}));
             };
             AddC(window);
         },
     .calls = With(PlainSave, {{"read", 1}}),
     .shownAfter = {{"T", "t"}, {"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}},
    {.name = "a_second_add",
     .change =
         [](Window& window) {
             AddC(window);
             window.files.calls.clear();
             window.runtime.answers = {"d.zip", "D"};
             window.form.Command1_Click();
         },
     .calls = With(PlainSave, {{"read", 1}}),
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"D", "d.zip"}}},
    {.name = "the_watch_right_after_an_add",
     .change =
         [](Window& window) {
             AddC(window);
             window.files.calls.clear();
             window.form.Form_FileChange();
         },
     .calls = {{"look", 1}},
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}},
     .changeTimes = CountingFileSystem::ChangeTimes::AsTheyAre},
    {.name = "the_watch_long_after_an_add",
     .change =
         [](Window& window) {
             AddC(window);
             window.files.calls.clear();
             window.form.Form_FileChange();
         },
     .calls = {{"look", 1}, {"read", 1}},
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}},
    {.name = "an_add_once_the_watch_read_the_last_save",
     .change =
         [](Window& window) {
             AddC(window);
             window.form.Form_FileChange();
             window.files.calls.clear();
             window.runtime.answers = {"d.zip", "D"};
             window.form.Command1_Click();
         },
     .calls = PlainSave,
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"D", "d.zip"}}},
    {.name = "close_with_everything_saved",
     .change = [](Window& window) { window.form.Command4_Click(); },
     .calls = {},
     .shownAfter = {{"A", "a.zip"}, {"B", "b.zip"}}},
};

class ChangeCost : public testing::TestWithParam<ChangeCalls> {};

TEST_P(ChangeCost, IsTheCallsASaveCannotDoWithout) {
    const ChangeCalls& c = GetParam();
    Window window;
    window.files.changeTimes = c.changeTimes;
    WriteBytes("ziplog.ini", StartLog);
    window.form.Form_Load();
    window.files.calls.clear();

    c.change(window);

    EXPECT_EQ(window.files.calls, c.calls);
    Entries shown;
    for (const std::string& row : window.runtime.rows) {
        shown.emplace_back(row, "");
    }
    Entries expectedRows;
    for (const auto& [name, path] : c.shownAfter) {
        expectedRows.emplace_back(name, "");
    }
    EXPECT_EQ(shown, expectedRows);
    EXPECT_THAT(window.runtime.messages, testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeCost, testing::ValuesIn(Changes),
                         [](const auto& info) { return info.param.name; });

// A clock too coarse to tell two writes apart leaves one change time (here
// one that never moves): a version of the same length written over the file
// where it is, within that tick, may wait for a later look, and the next
// change's save reads it and keeps it.
TEST(CoarseChangeTime, AVersionOfTheSameLengthWrittenInPlaceIsTakenInByTheNextChange) {
    Window window;
    window.files.changeTimes = CountingFileSystem::ChangeTimes::Frozen;
    WriteBytes("ziplog.ini", StartLog);
    window.form.Form_Load();

    const std::string sameLength = ZipLogText("ark", {{"A", "a.zip"}, {"X", "x.zip"}});
    ASSERT_EQ(sameLength.size(), StartLog.size());
    SaveAsAnotherProgram(Writer::InPlace, sameLength);
    window.form.Form_FileChange();
    AddC(window);

    EXPECT_EQ(window.runtime.rows, (std::vector<std::string>{"A", "X", "C"}));
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"X", "x.zip"}, {"C", "c.zip"}}));
}

// Another program writing right after Tarnwell's save, before its look at
// what it wrote, leaves a stamp that look takes for Tarnwell's own: the
// bytes still tell, once a look comes after that tick.
TEST(WriteRightAfterTheSave, IsTakenInByTheWatch) {
    Window window;
    WriteBytes("ziplog.ini", StartLog);
    window.form.Form_Load();
    const std::string theirs = ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"X", "x.zip"}});
    window.files.afterWrite = [&] { SaveAsAnotherProgram(Writer::InPlace, theirs); };

    AddC(window);
    window.form.Form_FileChange();

    EXPECT_EQ(window.runtime.rows, (std::vector<std::string>{"A", "B", "X"}));
    EXPECT_EQ(ReadBytes("ziplog.ini"), theirs);
}

} // namespace
