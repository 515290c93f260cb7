/*
 * Checks how the window closes, with a change that could not be saved and with nothing left to
 * save. Each test starts the real event loop and asks for the close from a timer inside it. The
 * loop's exit code then tells the outcome: 0 when closing the window ended it, another number when
 * the fallback timer had to.
 */
#include "tests/qt/modal_answers.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/catalogue_files.h"

#include <QTest>

namespace {

namespace fs = std::filesystem;

struct CloseWay {
    std::string name;
    bool byCloseBox; // or by "Close"
    bool closeAnyway;
};

void PrintTo(const CloseWay& way, std::ostream* out) {
    *out << way.name;
}

class ClosingWithAnUnsavedChange : public RealWindow,
                                   public testing::WithParamInterface<CloseWay> {};

// The save tried at Close fails as the first did: the question comes, and
// the window stays unless the user says to close all the same.
TEST_P(ClosingWithAnUnsavedChange, AsksAndStaysUnlessToldToCloseAnyway) {
    // Set before the entry is added, so that both the save after the Add and the one at Close
    // fail.
    files.replacementsFail = true;
    {
        // The path, the name, then the box about the failed save. The block ends this set of
        // answers before the next one is made.
        ModalAnswers added(
            {ModalAnswers::Typed("new.zip"), ModalAnswers::Typed("New"), ModalAnswers::Kept()});
        QTest::mouseClick(&Control("Command1"), Qt::LeftButton);
        ASSERT_TRUE(added.AllAnswered());
    }
    ModalAnswers question({GetParam().closeAnyway ? ModalAnswers::Yes() : ModalAnswers::No()});
    // From inside the running event loop, which only closing ends: a window
    // that stays is left by the second timer.
    QObject timers;
    // Tied to the local object, so a timer still pending when the test ends goes with it and
    // cannot fire in a later test.
    QTimer::singleShot(0, &timers, [this] {
        if (GetParam().byCloseBox) {
            Window().close();
        } else {
            QTest::mouseClick(&Control("Command4"), Qt::LeftButton);
        }
    });
    QTimer::singleShot(1000, &timers, [] { QApplication::exit(7); });
    // 7 comes only from the second timer, so it shows that the window was still open after a
    // second.
    EXPECT_EQ(QApplication::exec(), GetParam().closeAnyway ? 0 : 7);

    ASSERT_TRUE(question.AllAnswered());
    ASSERT_EQ(question.SeenDialogs().size(), 1u);
    EXPECT_EQ(question.SeenDialogs()[0].title, "Tarnwell");
    EXPECT_TRUE(question.SeenDialogs()[0].text.contains("could not be saved (No space left"));
    EXPECT_TRUE(
        question.SeenDialogs()[0].text.endsWith("Close Tarnwell anyway, and lose that change?"));
    // Enter pressed without reading must not lose the change.
    EXPECT_EQ(question.SeenDialogs()[0].defaultButton, "&No");
    EXPECT_EQ(Window().isVisible(), !GetParam().closeAnyway);
    // No save succeeded, so the file was never created.
    EXPECT_FALSE(fs::exists("ziplog.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingWithAnUnsavedChange,
    testing::Values(
        CloseWay{.name = "close_box_stay", .byCloseBox = true, .closeAnyway = false},
        CloseWay{.name = "close_box_anyway", .byCloseBox = true, .closeAnyway = true},
        CloseWay{.name = "close_button_stay", .byCloseBox = false, .closeAnyway = false},
        CloseWay{.name = "close_button_anyway", .byCloseBox = false, .closeAnyway = true}));

TEST_F(RealWindow, TheCloseBoxWithEverythingSavedEndsTheProgramAtOnce) {
    QObject timers;
    QTimer::singleShot(0, &timers, [this] { Window().close(); });
    // Reached only if the close did not end the loop; 99 then fails the test instead of leaving it
    // hanging.
    QTimer::singleShot(5000, &timers, [] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(Window().isVisible());
}

} // namespace
