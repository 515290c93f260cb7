/*
 * Saves a watched file twice, as another program would, and checks that the window's FileChange
 * handler runs after each save. FileWatch posts its notice to the window as a message, so the
 * handler runs only while HeardOfAChange delivers messages on the test's thread.
 */
#include "app/form1_window.h"
#include "platform/win32/file_watch.h"
#include "platform/win32/main_window.h"
#include "tests/support/outside_writer.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

namespace {

class WatchedCatalogue : public testing::TestWithParam<Writer> {
protected:
    // Delivers the window's messages until it heard of a change, for two
    // seconds at most.
    bool HeardOfAChange() {
        const ULONGLONG until = GetTickCount64() + 2000;
        const int before = changes;
        while (changes == before && GetTickCount64() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            // Empties the queue before waiting again: the wait above wakes for new input only, and
            // a message left behind would not end it.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
        }
        return changes != before;
    }

    TemporaryFolder folder;
    int changes = 0;
    MainWindow window{Form1Window(), {{"Form1", WindowEvent::FileChange, [this] { ++changes; }}}};
};

// Twice in a row: a rename replaces the file, and the new file is watched too.
TEST_P(WatchedCatalogue, EachChangeReachesTheWindow) {
    WriteBytes("ziplog.ini", "ark\r\n");
    ASSERT_EQ(window.WhyNot(), "");
    // Made once the file exists, and gone before the fixture's window, whose handle it holds.
    const FileWatch watch("ziplog.ini", window.Handle(), MainWindow::FileChangeMessage);

    SaveAsAnotherProgram(GetParam(), "ark\r\nT\r\nt.zip\r\n");
    EXPECT_TRUE(HeardOfAChange()) << "no change notice within two seconds of the first save";
    SaveAsAnotherProgram(GetParam(), "ark\r\nU\r\nu.zip\r\n");
    EXPECT_TRUE(HeardOfAChange()) << "no change notice within two seconds of the second save";
}

INSTANTIATE_TEST_SUITE_P(Writers, WatchedCatalogue,
                         testing::Values(Writer::InPlace, Writer::ByRename),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return WriterName(info.param);
                         });

} // namespace
