/*
 * Checks the real window as a user meets it: places and captions, frame, banner pixels, Tab order,
 * keys that must do nothing, and closing. Each test gets its window from the RealWindow fixture
 * and finds controls by object name. The keyboard tests first wait until the window is active,
 * since focus is only reported for an active window. The last test runs the event loop itself to
 * see the program end.
 */
#include "app/version.h"
#include "platform/qt/banner_link.h"
#include "tests/qt/window_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

namespace fs = std::filesystem;

struct Placed {
    const char* name;
    const char* caption;
    QRect pixels;
};

TEST_F(RealWindow, EveryControlStandsInItsPlaceWithItsCaption) {
    // Rectangles are x, y, width and height. Captions are compared for buttons only, so the empty
    // ones of List1 and Picture1 are not checked.
    const Placed expected[] = {
        {"Command1", "Add...", {8, 8, 65, 25}},    {"Command2", "Delete...", {80, 8, 73, 25}},
        {"Command3", "Edit...", {160, 8, 81, 25}}, {"Command4", "Close", {248, 8, 81, 25}},
        {"List1", "", {8, 40, 401, 355}},          {"Picture1", "", {24, 400, 372, 64}},
    };
    for (const Placed& control : expected) {
        QWidget& widget = Control(control.name);
        EXPECT_EQ(widget.geometry(), control.pixels) << control.name;
        if (auto* button = qobject_cast<QPushButton*>(&widget)) {
            EXPECT_EQ(button->text(), control.caption);
            // A default or auto-default button could be pressed by Enter while the focus is
            // elsewhere.
            EXPECT_FALSE(button->isDefault() || button->autoDefault()) << control.name;
        }
    }
    EXPECT_EQ(Window().windowTitle(), "Tarnwell By Quorrin");
    EXPECT_EQ(QApplication::applicationName(), "Tarnwell");
    EXPECT_EQ(QApplication::applicationVersion(), TARNWELL_VERSION);
}

TEST_F(RealWindow, HasAFixedClientAreaAndOnlyACloseBox) {
    EXPECT_EQ(Window().size(), QSize(418, 464));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(Window().minimumSize(), Window().maximumSize());
    Qt::WindowFlags flags = Window().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // This hint turns off the default title bar buttons, leaving just those asked for by their own
    // flags.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::Tool)) << "a tool window would not end the program on close";
    EXPECT_FALSE(Window().windowIcon().isNull());
}

// It has no task-bar entry to come back from.
TEST_F(RealWindow, AMinimisedWindowComesStraightBack) {
    Window().setWindowState(Qt::WindowMinimized);
    // Keeps handling events for up to two seconds, as the window is restored through the event
    // loop and not within the call above.
    QTRY_VERIFY_WITH_TIMEOUT(!Window().isMinimized(), 2000);
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(RealWindow, TheListIsEmptyUnsortedAndSelectsOneRow) {
    auto& list = Control<QListWidget>("List1");
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.isSortingEnabled());
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(RealWindow, TheBannerShowsAtNaturalSizeInsideATwoPixelSunkenBorder) {
    auto& banner = Control<BannerLink>("Picture1");
    EXPECT_EQ(banner.Picture().size(), QSize(368, 60));
    // The picture's 368 by 60 pixels plus 2 on each side make the 372 by 64 of the control.
    EXPECT_EQ(banner.contentsRect(), QRect(2, 2, 368, 60));
    EXPECT_EQ(banner.cursor().shape(), Qt::PointingHandCursor);

    const QImage shown = banner.grab().toImage();
    // Images in different formats compare as unequal even when they look alike, hence the
    // conversion.
    EXPECT_EQ(shown.copy(banner.contentsRect()),
              banner.Picture().toImage().convertToFormat(shown.format()))
        << "the picture stands at its natural size inside the border";
    // Sunken: shadow along the top and left, light along the bottom and right.
    const QPalette& palette = banner.palette();
    // Tests both pixels of the border's thickness, 0 and 1, on the left and the top. They need
    // only differ from the light colour, so the exact shade of the shadow is left to the style.
    for (const QPoint edge : {QPoint(0, 30), QPoint(100, 0), QPoint(1, 30), QPoint(100, 1)}) {
        EXPECT_NE(shown.pixelColor(edge), palette.light().color()) << edge.x() << "," << edge.y();
    }
    // 371 and 63 are the outermost column and row of a 372 by 64 control.
    EXPECT_EQ(shown.pixelColor(371, 30), palette.light().color());
    EXPECT_EQ(shown.pixelColor(100, 63), palette.light().color());
}

TEST_F(RealWindow, TabWalksTheControlsInOrderAndWrapsRound) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), &Control("Command1"));
    // The list comes before Command4, so the order isn't that of the names. The sixth press
    // returns to Command1, which proves the wrap.
    const char* order[] = {"Command2", "Command3", "List1", "Command4", "Picture1", "Command1"};
    for (const char* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
}

TEST_F(RealWindow, EnterAndEscapePressNothingAnywhere) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    for (const char* name : {"Command1", "Command2", "Command3", "List1", "Picture1"}) {
        QWidget& control = Control(name);
        control.setFocus();
        // Return is the main key and Enter the one on the keypad; Qt gives them separate codes, so
        // both are tried.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(&control, key);
        }
    }
    // "Close" is the only button that does anything yet; nothing pressed it.
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(RealWindow, CloseHidesTheWindowAndEndsTheProgram) {
    // The click comes from inside the running event loop, which it must end.
    // The timers go with the test, so that none fires in a later one.
    QObject timers;
    QTimer::singleShot(0, &timers,
                       [this] { QTest::mouseClick(&Control("Command4"), Qt::LeftButton); });
    // If the click fails to end the loop, this ends it after five seconds with 99, so the test
    // fails instead of hanging.
    QTimer::singleShot(5000, &timers, [] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(Window().isVisible());
    // Closing with nothing changed must not create a catalogue file.
    EXPECT_FALSE(fs::exists("ziplog.ini"));
}

} // namespace
