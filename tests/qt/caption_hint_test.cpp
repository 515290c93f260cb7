/*
 * Drives the pointer over the window and checks two effects of the banner: the hint it puts in the
 * window's caption, and the browser a click on it starts. The caption tests walk a path of places
 * in one window and compare the title after each step. The browser tests put shell scripts on PATH
 * in place of the real program, perform a gesture, then compare the lines the scripts appended to
 * "calls" with one line per expected start. PATH belongs to the whole process, so the fixture puts
 * it back after each test.
 */
#include "tests/qt/window_fixture.h"
#include "tests/support/catalogue_files.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

namespace fs = std::filesystem;

const QString Title = "Tarnwell By Quorrin";
const QString Hint = "Click here to go to www.winzip.com";

// Places the pointer can move to, as the user would reach them.
enum class Place { Banner, List, ListScrollBar, Button, WindowSurface, OutsideWindow };

// The caption depends on the steps before as well as on the place: the button shows the hint after
// the banner, but the plain title at the start.
struct Step {
    Place place;
    QString captionAfter;
};

struct PointerPath {
    std::string name;
    std::vector<Step> steps;
};

void PrintTo(const PointerPath& path, std::ostream* out) {
    *out << path.name;
}

// Enough entries for the list to need its scroll bar.
class WindowWithALongList : public RealWindow, public testing::WithParamInterface<PointerPath> {
protected:
    void PrepareFolder() override { WriteBytes("ziplog.ini", ZipLogText("ark", Numbered(60))); }

    // Each point is relative to the widget named in the call, not to the window or the screen.
    void MoveTo(Place place) {
        switch (place) {
        case Place::Banner:
            return QTest::mouseMove(&Control("Picture1"), {100, 30});
        case Place::List:
            // An item view receives the mouse on its viewport, not on the list widget itself.
            return QTest::mouseMove(Control<QListWidget>("List1").viewport(), {50, 50});
        case Place::ListScrollBar: {
            QScrollBar* bar = Control<QListWidget>("List1").verticalScrollBar();
            // A hidden bar would make the path meaningless, so its absence is reported here.
            EXPECT_TRUE(bar->isVisible());
            return QTest::mouseMove(bar, bar->rect().center());
        }
        case Place::Button:
            return QTest::mouseMove(&Control("Command3"), {20, 10});
        case Place::WindowSurface:
            return QTest::mouseMove(&Window(), {4, 200}); // the margin left of the list
        case Place::OutsideWindow:
            return QTest::mouseMove(&Window(), {200, 600});
        }
    }
};

TEST_P(WindowWithALongList, TheCaptionFollowsThePointerAsItMoves) {
    // The paths count on starting from the plain title, as does the one that expects no change.
    ASSERT_EQ(Window().windowTitle(), Title);
    // The steps share one window, so each starts from the caption the last one left.
    for (const Step& step : GetParam().steps) {
        MoveTo(step.place);
        EXPECT_EQ(Window().windowTitle(), step.captionAfter) << "after place " << int(step.place);
    }
}

// The list, its scroll bar and the window's surface bring the title back; the button and leaving
// the window keep what was there.
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowWithALongList,
    testing::Values(PointerPath{.name = "banner_then_list",
                                .steps = {{Place::Banner, Hint}, {Place::List, Title}}},
                    PointerPath{.name = "banner_then_scroll_bar_of_the_list",
                                .steps = {{Place::Banner, Hint}, {Place::ListScrollBar, Title}}},
                    PointerPath{.name = "banner_then_button",
                                .steps = {{Place::Banner, Hint}, {Place::Button, Hint}}},
                    PointerPath{.name = "banner_then_out_of_the_window",
                                .steps = {{Place::Banner, Hint}, {Place::OutsideWindow, Hint}}},
                    PointerPath{.name = "window_then_banner_then_window",
                                .steps = {{Place::WindowSurface, Title},
                                          {Place::Banner, Hint},
                                          {Place::WindowSurface, Title}}},
                    PointerPath{.name = "button_changes_nothing",
                                .steps = {{Place::Button, Title}}}));

// The fixed browser stands in on PATH when a test puts it there; the
// desktop's own browser is the one the test program sets up for every test.
// Both record their names and arguments in "calls".
class WindowWithStandInBrowsers : public RealWindow {
protected:
    // Runs before the base class tears down; without it later tests in this process would inherit
    // the changed PATH.
    void TearDown() override {
        setenv("PATH", originalPath.c_str(), 1);
        RealWindow::TearDown();
    }

    // Replaces PATH rather than adding to it, so only these scripts and the system's folders are
    // searched. An empty list still creates the folder and hides everything else.
    void PutOnPath(const std::vector<std::string>& programs) {
        const fs::path bin = folder.Path() / "bin";
        fs::create_directories(bin);
        for (const std::string& program : programs) {
            // Each run appends one line: the script's name without its folder, a space, then its
            // arguments joined by spaces. The path of "calls" is absolute, so the script's working
            // folder does not matter.
            WriteBytes(bin / program, "#!/bin/sh\nprintf '%s\\n' \"${0##*/} $*\" >> \"" +
                                          (folder.Path() / "calls").string() + "\"\n");
            fs::permissions(bin / program, fs::perms::owner_all);
        }
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    }

    // The calls recorded once there are as many as expected, or after a while.
    std::string Calls(int expected) {
        // The browser runs as a separate process, so its record can come later than the click.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // One call writes one line, so the line breaks count the calls. With none expected the
        // loop ends at once, and only the wait after it can catch a stray start.
        while (std::chrono::steady_clock::now() < deadline &&
               std::ranges::count(Recorded(), '\n') < expected) {
            QTest::qWait(20);
        }
        QTest::qWait(100); // time for a call too many to show
        return Recorded();
    }

    // Read when the fixture is built, before PutOnPath can change it.
    std::string originalPath = std::getenv("PATH");

private:
    // No file means that nothing has been started yet, which reads as an empty record.
    std::string Recorded() { return fs::exists("calls") ? ReadBytes("calls") : ""; }
};

// The backslashes are ordinary characters in a file name here, so this whole string names one
// script in the "bin" folder. It has to stay above Gestures, whose defaults copy it during
// start-up in order of definition.
const std::string FixedBrowser = "c:\\progra~1\\intern~1\\iexplore.exe";

// A gesture that leaves out the last two fields expects the fixed browser to be on PATH and to be
// the one started.
struct BannerGesture {
    std::string name;
    std::function<void(QWidget& banner, QWidget& list)> perform;
    int browsersStarted;
    std::vector<std::string> onPath = {FixedBrowser};
    std::string call = FixedBrowser + " www.winzip.com"; // what each start runs
};

void PrintTo(const BannerGesture& gesture, std::ostream* out) {
    *out << gesture.name;
}

const QPoint OnTheBanner(100, 30);

const BannerGesture Gestures[] = {
    {.name = "a_click",
     .perform = [](QWidget& banner,
                   QWidget&) { QTest::mouseClick(&banner, Qt::LeftButton, {}, OnTheBanner); },
     .browsersStarted = 1},
    {.name = "two_clicks_start_two",
     .perform =
         [](QWidget& banner, QWidget&) {
             // Two full clicks on the same point count as two, unlike the double-click in the next
             // case.
             QTest::mouseClick(&banner, Qt::LeftButton, {}, OnTheBanner);
             QTest::mouseClick(&banner, Qt::LeftButton, {}, OnTheBanner);
         },
     .browsersStarted = 2},
    {.name = "a_double_click_is_one_click",
     .perform = [](QWidget& banner,
                   QWidget&) { DoubleClick(&banner, Qt::LeftButton, OnTheBanner); },
     .browsersStarted = 1},
    {.name = "pressed_on_the_banner_released_off_it",
     .perform =
         [](QWidget& banner, QWidget&) {
             QTest::mousePress(&banner, Qt::LeftButton, {}, OnTheBanner);
             // The release still goes to the banner, at a point above its top edge, so the
             // position alone has to cancel the click.
             QTest::mouseRelease(&banner, Qt::LeftButton, {}, {100, -200});
         },
     .browsersStarted = 0},
    {.name = "pressed_on_the_list_released_on_the_banner",
     .perform =
         [](QWidget& banner, QWidget& list) {
             // The press goes to the list, so the banner sees a release with no press of its own.
             QTest::mousePress(&list, Qt::LeftButton, {}, {50, 50});
             QTest::mouseRelease(&banner, Qt::LeftButton, {}, OnTheBanner);
         },
     .browsersStarted = 0},
    {.name = "other_buttons",
     .perform =
         [](QWidget& banner, QWidget&) {
             QTest::mouseClick(&banner, Qt::RightButton, {}, OnTheBanner);
             QTest::mouseClick(&banner, Qt::MiddleButton, {}, OnTheBanner);
         },
     .browsersStarted = 0},
    {.name = "space_while_it_has_the_focus",
     .perform =
         [](QWidget& banner, QWidget&) {
             banner.setFocus();
             QTest::keyClick(&banner, Qt::Key_Space);
         },
     .browsersStarted = 1},
    {.name = "enter_and_escape_while_it_has_the_focus",
     .perform =
         [](QWidget& banner, QWidget&) {
             banner.setFocus();
             // Of the keys tried on the focused banner, only Space counts as a click.
             for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                 QTest::keyClick(&banner, key);
             }
         },
     .browsersStarted = 0},
    {.name = "a_click_without_the_fixed_browser_opens_the_desktops_own",
     .perform = [](QWidget& banner,
                   QWidget&) { QTest::mouseClick(&banner, Qt::LeftButton, {}, OnTheBanner); },
     .browsersStarted = 1,
     .onPath = {},
     .call = "desktop-browser http://www.winzip.com"},
};

class BannerGestures : public WindowWithStandInBrowsers,
                       public testing::WithParamInterface<BannerGesture> {};

TEST_P(BannerGestures, StartTheBrowserOncePerClickMadeOnTheBanner) {
    // The scripts must be in place before the gesture, since a click looks for the browser
    // straight away.
    PutOnPath(GetParam().onPath);
    GetParam().perform(Control("Picture1"), *Control<QListWidget>("List1").viewport());
    // Two starts expect the same line twice, and none expects an empty record.
    std::string expected;
    for (int start = 0; start < GetParam().browsersStarted; ++start) {
        expected += GetParam().call + "\n";
    }
    EXPECT_EQ(Calls(GetParam().browsersStarted), expected);
    EXPECT_EQ(Window().windowTitle(), Title) << "a click changes no caption";
}

INSTANTIATE_TEST_SUITE_P(Gestures, BannerGestures, testing::ValuesIn(Gestures));

} // namespace
