/*
 * Draws the banner of a real window into images and compares them pixel by pixel: at several
 * scales against the colours of its own picture, and at scale 1 with and without the keyboard
 * focus. The last test asks Qt's accessibility interfaces for the roles and names in the window,
 * then presses the banner through them and waits for its click.
 */
#include "platform/qt/banner_link.h"
#include "tests/qt/window_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QPainter>
#include <set>

namespace {

// The banner as a screen at this scale shows it.
QImage ShownAt(BannerLink& banner, qreal scale) {
    // The image has device pixels, the banner logical ones: a width of 100 at scale 1.5 makes 150
    // pixels. The ratio set next has render fill them all, and a spot left unpainted stays
    // magenta, which the colour test reports unless the picture has that colour too.
    QImage image((QSizeF(banner.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    banner.render(&image);
    return image;
}

std::set<QRgb> Colours(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    // QRect's bottom and right are the last row and column inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

// RealWindow is already a test fixture, so only the parameter interface is added to it.
class BannerAtScale : public RealWindow, public testing::WithParamInterface<qreal> {};

// Smoothing would blend neighbouring pixels into colours of its own.
TEST_P(BannerAtScale, ShowsOnlyColoursOfThePictureItself) {
    auto& banner = Control<BannerLink>("Picture1");
    const qreal scale = GetParam();
    const QImage shown = ShownAt(banner, scale);
    // Only the contents are compared, since a frame around them may have colours that the picture
    // lacks.
    const QRectF inside(QPointF(banner.contentsRect().topLeft()) * scale,
                        QSizeF(banner.contentsRect().size()) * scale);
    // Both images need the same pixel format, or equal colours could differ in their QRgb values.
    const std::set<QRgb> own = Colours(banner.Picture().toImage().convertToFormat(shown.format()),
                                       banner.Picture().rect());
    for (const QRgb colour : Colours(shown, inside.toRect())) {
        EXPECT_TRUE(own.contains(colour)) << std::hex << colour << " at scale " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, BannerAtScale, testing::Values(1.0, 1.5, 2.0, 3.0));

// The mark is every other pixel one pixel inside the picture's edge, each in
// the inverse of the colour beneath it; nothing else changes.
TEST_F(RealWindow, TheBannerShowsAFocusMarkInverseToThePictureWhileItHasTheFocus) {
    // A widget has the focus only while its window is active, so the checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    auto& banner = Control<BannerLink>("Picture1");
    const QImage before = ShownAt(banner, 1);
    // The Tab key moves on from here, so the test also needs the banner to follow Command4 in the
    // tab order.
    Control("Command4").setFocus();
    QTest::keyClick(&Control("Command4"), Qt::Key_Tab); // as a keyboard user reaches it
    ASSERT_TRUE(banner.hasFocus());
    const QImage marked = ShownAt(banner, 1);
    const QRect edge = banner.contentsRect().adjusted(1, 1, -1, -1);
    const auto onEdge = [&](QPoint p) {
        return edge.contains(p) && (p.x() == edge.left() || p.x() == edge.right() ||
                                    p.y() == edge.top() || p.y() == edge.bottom());
    };
    int inverted = 0, changedElsewhere = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            // The mask drops the alpha byte, so that the inverse is taken of red, green and blue
            // alone.
            const QRgb was = before.pixel(x, y) & 0xFFFFFF;
            const QRgb now = marked.pixel(x, y) & 0xFFFFFF;
            if (onEdge({x, y}) && (x + y) % 2 == 0) {
                EXPECT_EQ(now, was ^ 0xFFFFFF) << x << "," << y;
                inverted += now == (was ^ 0xFFFFFF) ? 1 : 0;
            } else {
                changedElsewhere += now != was ? 1 : 0;
            }
        }
    }
    // The edge is a closed ring of 2 * (width + height) - 4 pixels, and each step along it changes
    // whether x + y is even, so exactly half are marked. An edge of 10 by 6 has 28 pixels, 14 of
    // them inverted.
    EXPECT_EQ(inverted, edge.width() + edge.height() - 2);
    EXPECT_EQ(changedElsewhere, 0);
    Control("Command1").setFocus();
    // Losing the focus must remove the mark entirely, giving back the first image.
    EXPECT_EQ(ShownAt(banner, 1), before);
}

// What a screen reader learns of the window.
TEST_F(RealWindow, ScreenReadersSeeAFrameANamedListAndALinkTheyCanPress) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Tarnwell By Quorrin");
    // Two windows on two catalogues have one caption: the folder tells them apart.
    EXPECT_EQ(window->text(QAccessible::Description),
              QString::fromStdString("ziplog.ini in " + folder.Path().string()));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&Control("List1"));
    EXPECT_EQ(list->text(QAccessible::Name), "ZIP files");

    auto& banner = Control<BannerLink>("Picture1");
    int clicks = 0;
    QObject::connect(&banner, &QAbstractButton::clicked, [&] { ++clicks; });
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(&banner);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), "Click here to go to www.winzip.com");
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The click may arrive only after doAction has returned, so this runs the event loop for up to
    // two seconds until the count is 1.
    QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 2000);
}

} // namespace
