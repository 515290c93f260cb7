#include "platform/qt/banner_link.h"

#include "platform/qt/icon_pointer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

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
    painter.drawPixmap(QRect(inside.topLeft(), picture_.size()), picture_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inside.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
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
