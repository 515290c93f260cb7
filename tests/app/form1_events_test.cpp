#include "app/form1_window.h"
#include "app/web_link.h"
#include "commands/entry_commands.h"
#include "launch/archive_opener.h"
#include "tests/support/form_in_folder.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <type_traits>

namespace {

// The objects that hold on to a runtime, a file system or a catalogue; a
// copy would share those with its original while keeping state of its own.
template <typename T>
constexpr bool Unduplicable = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T> &&
                              !std::is_move_constructible_v<T> && !std::is_move_assignable_v<T>;
static_assert(Unduplicable<Form1>);
static_assert(Unduplicable<ZipLog>);
static_assert(Unduplicable<EntryCommands>);
static_assert(Unduplicable<ArchiveOpener>);
static_assert(Unduplicable<WebLink>);
static_assert(Unduplicable<ScriptedRuntime>); // as every DesktopRuntime

// The events each kind of control reports; the window itself reports its
// load, the pointer moving over its own surface, its close box, its
// activation and a change of the file it watches.
const std::map<ControlKind, std::set<WindowEvent>> Reported = {
    {ControlKind::PushButton, {WindowEvent::Click}},
    {ControlKind::ListBox, {WindowEvent::DoubleClick, WindowEvent::PointerMove}},
    {ControlKind::PictureBox, {WindowEvent::Click, WindowEvent::PointerMove}},
};
const std::set<WindowEvent> ReportedByTheWindow = {
    WindowEvent::Load,     WindowEvent::PointerMove, WindowEvent::CloseRequest,
    WindowEvent::Activate, WindowEvent::FileChange,  WindowEvent::FilesDropped};

class Form1Events : public testing::Test, protected FormInFolder {};

// A binding that names no control, or an event its control never reports,
// would leave its handler silently unreachable.
TEST_F(Form1Events, EveryHandlerIsBoundOnceToAnEventItsControlReports) {
    const WindowDescription window = Form1Window();
    std::set<std::pair<std::string, WindowEvent>> bound;
    for (const EventBinding& binding : form.Events()) {
        SCOPED_TRACE(binding.control);
        EXPECT_TRUE(bound.insert({binding.control, binding.event}).second) << "bound twice";
        if (binding.control == window.name) {
            EXPECT_TRUE(ReportedByTheWindow.contains(binding.event));
            continue;
        }
        const auto control = std::find_if(window.controls.begin(), window.controls.end(),
                                          [&](const auto& c) { return c.name == binding.control; });
        ASSERT_NE(control, window.controls.end()) << "no such control";
        EXPECT_TRUE(Reported.at(control->kind).contains(binding.event));
    }
    EXPECT_EQ(bound.size(), 14u) << "one binding per handler of Form1";
}

// A save may put a new file in place of the old, and the desktop's claim on
// the catalogue follows it: the desktop is told after each save, once the
// file holds what was saved.
TEST_F(Form1Events, TellsTheDesktopOfEachSaveOnceTheFileIsWritten) {
    WriteBytes("ziplog.ini", "ark\nA\na.zip\n");
    std::vector<std::string> fileWhenTold;
    runtime.onCatalogueSaved = [&] { fileWhenTold.push_back(ReadBytes("ziplog.ini")); };
    runtime.Run(Form1Window(), form.Events());
    runtime.answers = {"b.zip", "B"};
    FireEvent(form.Events(), Form1Names::Command1, WindowEvent::Click);
    EXPECT_EQ(fileWhenTold, (std::vector<std::string>{"ark\r\nA\r\na.zip\r\n",
                                                      "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n"}))
        << "told at start-up's rewrite and after the Add";
}

} // namespace
