#include "platform/qt/box_sizes.h"

#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

// Titles of every length over the shortest text a box shows.
class MessageBoxTitle : public testing::TestWithParam<const char*> {};

TEST_P(MessageBoxTitle, HasRoomForTheTitleAnIconAndACloseButton) {
    QMessageBox box(QMessageBox::NoIcon, GetParam(), "OK?", QMessageBox::Ok);
    WidenForTitle(box);
    box.show();
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    EXPECT_GE(box.width(), title.horizontalAdvance(GetParam()) + 3 * title.height());
}

INSTANTIATE_TEST_SUITE_P(Titles, MessageBoxTitle,
                         testing::Values("Tarnwell",
                                         "Tarnwell, with a title far longer than its text"));

} // namespace

#include "tests/qt/window_fixture.h"

#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

// A line 1 of hundreds of characters with no blank, in a message: the box
// stays within the screen, and its text, every character of it, within the
// box.
TEST_F(RealWindow, AMessageWithALongValueFitsOnTheScreen) {
    const std::string path = "/opt/" + std::string(290, 'p');
    QString shown;
    int widestLine = 0;
    int textWidth = 0;
    int boxWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no message box opened";
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        shown = label->text();
        for (const QString& line : shown.split(u'\n')) {
            widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(line));
        }
        textWidth = label->contentsRect().width();
        boxWidth = box->frameGeometry().width();
        box->accept();
    });
    runtime.ShowMessage("Line 1 \"" + path + "\" could not be started.");

    shown.remove(u'\n');
    EXPECT_EQ(shown, QString::fromStdString("Line 1 \"" + path + "\" could not be started."));
    EXPECT_LE(widestLine, textWidth);
    EXPECT_LE(boxWidth, QGuiApplication::primaryScreen()->availableGeometry().width());
}

} // namespace
