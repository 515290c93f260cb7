#pragma once

#include <QAbstractButton>
#include <QAccessibleInterface>
#include <QPainter>
#include <QPixmap>

// A picture in a two-pixel sunken border that works as a link: a click made
// on it (the button goes down and comes up over it) or Space while it has
// the focus follows it, and screen readers see a link named by where it
// leads, with a press action that follows it (Accessible below). The picture keeps its pixel
// lettering sharp at every scale: it is widened pixel by pixel, never smoothed.
class BannerLink : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int BorderWidth = 2;

    BannerLink(const QPixmap& picture, const QString& accessibleName, QWidget* parent);

    // How screen readers see a banner link; nothing for any other object.
    static QAccessibleInterface* Accessible(QObject* object);

    const QPixmap& Picture() const { return picture_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The second press of a double-click is no click: the first press and
    // release were.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The icon pointer of the cursor theme is looked up when the pointer
    // first comes over the banner, not at start; until then, and where the
    // theme has none, the banner shows the pointing hand of links.
    void enterEvent(QEnterEvent* event) override;

private:
    static void DrawFocusMark(QPainter& painter, const QRect& edge);

    QPixmap picture_;
    bool pointerLookedUp_ = false;
};
