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
