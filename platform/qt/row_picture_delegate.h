#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QStyledItemDelegate>

// Draws a row as the style draws it, once, and afterwards copies that
// picture: after a Delete or an Add every row below the change shows in
// another place, and the style lays out and shapes a row's text anew each
// time it draws it, which made drawing the rows most of a change's cost. The
// pictures of the looks rows have had lately (text, state, size, font,
// colours, style) are kept, up to a bound, and used only where a copy gives
// the very pixels the style would draw: for a row that shows only its text,
// on a plain background, at whole pixels, in the surface's own format.
class RowPictureDelegate : public QStyledItemDelegate {
public:
    explicit RowPictureDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Everything a row's picture depends on.
    struct Look {
        QString text;
        QFont font;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        Qt::Alignment alignment;
        Qt::TextElideMode elide = Qt::ElideNone;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize pixels;
        QImage::Format format = QImage::Format_Invalid;
        QRgb background = 0;
        bool operator==(const Look&) const = default;
    };

private:
    mutable QCache<Look, QImage> pictures_;
};

size_t qHash(const RowPictureDelegate::Look& look, size_t seed = 0);
