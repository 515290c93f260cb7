#include "platform/qt/window_fit.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStyle>
#include <algorithm>

QScreen* OpeningScreen() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// The frame is not known until the window manager has put it round the
// window; the style's title bar and frame stand in for it, which is rather
// more than openbox and icewm draw at a large scale factor.
double ScaleToFitWorkArea(QSize window) {
    const QScreen* screen = OpeningScreen();
    if (screen == nullptr || window.isEmpty()) {
        return 1;
    }
    const QStyle* style = QApplication::style();
    const int edge = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize frame(edge, style->pixelMetric(QStyle::PM_TitleBarHeight) + edge);
    const QSize room = screen->availableGeometry().size() - frame;
    const double across = static_cast<double>(room.width()) / window.width();
    const double down = static_cast<double>(room.height()) / window.height();
    return std::clamp(std::min(across, down), 0.1, 1.0);
}
