#include "platform/qt/banner_link.h"

#include "platform/qt/icon_pointer.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace {

// A link, as a screen reader names the role, whose press follows it as a
// click does; like a button's, the press returns at once, before the click
// that may open a box.
class AccessibleBannerLink : public QAccessibleWidget {
public:
    explicit AccessibleBannerLink(BannerLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<BannerLink*>(widget())->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

} // namespace

QAccessibleInterface* BannerLink::Accessible(QObject* object) {
    auto* link = qobject_cast<BannerLink*>(object);
    return link != nullptr ? new AccessibleBannerLink(link) : nullptr;
}

BannerLink::BannerLink(const QPixmap& picture, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), picture_(picture) {
    setAccessibleName(accessibleName);
    setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize BannerLink::sizeHint() const {
    return picture_.size() + QSize(2 * BorderWidth, 2 * BorderWidth);
}

void BannerLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, BorderWidth);
    // Without smoothing the scaled picture takes only colours of its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect inside = contentsRect();
    // A window scaled down to fit a small screen has a smaller banner.
    const QSize shown = picture_.size().boundedTo(inside.size()) == picture_.size()
                            ? picture_.size()
                            : inside.size();
    painter.drawPixmap(QRect(inside.topLeft(), shown), picture_);
    if (hasFocus()) {
        DrawFocusMark(painter, inside.adjusted(1, 1, -1, -1));
    }
}

// A style's mark, drawn in its own colour, all but vanishes on the dark
// picture. Every other pixel round the edge in its inverse colour shows on
// any picture.
void BannerLink::DrawFocusMark(QPainter& painter, const QRect& edge) {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor inverting = Qt::white;
    for (int x = edge.left(); x <= edge.right(); ++x) {
        for (const int y : {edge.top(), edge.bottom()}) {
            if ((x + y) % 2 == 0) {
                painter.fillRect(x, y, 1, 1, inverting);
            }
        }
    }
    for (int y = edge.top() + 1; y < edge.bottom(); ++y) {
        for (const int x : {edge.left(), edge.right()}) {
            if ((x + y) % 2 == 0) {
                painter.fillRect(x, y, 1, 1, inverting);
            }
        }
    }
    painter.restore();
}

void BannerLink::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void BannerLink::enterEvent(QEnterEvent* event) {
    if (!pointerLookedUp_) {
        pointerLookedUp_ = true;
        if (const std::optional<QCursor> icon = ThemeIconPointer()) {
            setCursor(*icon);
        }
    }
    QAbstractButton::enterEvent(event);
}
