#include "app/form1_window.h"
#include "platform/win32/main_window.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <shlobj.h>
#include <string>
#include <vector>

namespace {

// A drop as Explorer hands it over: the paths one after another, each
// ended by a zero byte, and one more zero byte after the last.
HDROP ExplorerDrop(const std::vector<std::string>& files) {
    std::string names;
    for (const std::string& file : files) {
        names += file + '\0';
    }
    names += '\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

struct DropCase {
    std::string name;
    std::vector<std::string> files;
    bool promptOpen; // a prompt or a box disables the window
    std::vector<std::vector<std::string>> handled;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class FileDrops : public testing::TestWithParam<DropCase> {};

// The window takes files from Explorer and hands each drop to its handler
// while it takes input, never while a prompt or a box is open over it.
TEST_P(FileDrops, ReachTheHandlerWithTheirPathsInTheirOrder) {
    std::vector<std::vector<std::string>> handled;
    std::unique_ptr<MainWindow> window;
    window = std::make_unique<MainWindow>(
        Form1Window(), EventTable{{"Form1", WindowEvent::FilesDropped,
                                   [&] { handled.push_back(window->DroppedFiles()); }}});
    ASSERT_EQ(window->WhyNot(), "");
    EXPECT_NE(GetWindowLongA(window->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0)
        << "Explorer would drop nothing on the window";
    EnableWindow(window->Handle(), GetParam().promptOpen ? FALSE : TRUE);

    SendMessageA(window->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(ExplorerDrop(GetParam().files)), 0);

    EXPECT_EQ(handled, GetParam().handled);
    EXPECT_TRUE(window->DroppedFiles().empty()) << "a drop outlives its handler";
}

INSTANTIATE_TEST_SUITE_P(Drops, FileDrops,
                         testing::Values(DropCase{.name = "one_file",
                                                  .files = {"C:\\zips\\tax papers.zip"},
                                                  .promptOpen = false,
                                                  .handled = {{"C:\\zips\\tax papers.zip"}}},
                                         DropCase{.name = "two_files",
                                                  .files = {"C:\\zips\\a.zip", "D:\\b.zip"},
                                                  .promptOpen = false,
                                                  .handled = {{"C:\\zips\\a.zip", "D:\\b.zip"}}},
                                         DropCase{.name = "while_a_prompt_is_open",
                                                  .files = {"C:\\zips\\a.zip"},
                                                  .promptOpen = true,
                                                  .handled = {}}));

} // namespace
