#include "platform/qt/row_picture_delegate.h"

#include <QAbstractScrollArea>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// In KiB: several screens of the list's rows, each cut to its text, so that
// the rows a change or a scroll by a page shows again are found.
constexpr qsizetype KeptPicturesKiB = 1024;

// The picture the painter draws into, when it is an image: the row's picture
// is made in the same format, so that text is blended as it would be there.
const QImage* Surface(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr ? dynamic_cast<const QImage*>(engine->paintDevice()) : nullptr;
}

// A painter that puts a copy down as it is, at a whole-pixel place on the
// surface, where the style's own drawing would land.
bool CopiesAsItIs(const QPainter& painter, qreal ratio) {
    const QTransform& transform = painter.deviceTransform();
    return painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           ratio == qRound(ratio) && transform.type() <= QTransform::TxTranslate &&
           transform.dx() == qRound(transform.dx()) && transform.dy() == qRound(transform.dy());
}

// A row that the style draws as its text alone: a selected row, the one
// with the focus mark or the one under the pointer may have edges that the
// style smooths, whose pixels depend a little on where the row is drawn.
bool PlainRow(const QStyleOptionViewItem& row) {
    constexpr QStyleOptionViewItem::ViewItemFeatures more =
        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
        QStyleOptionViewItem::Alternate;
    constexpr QStyle::State marked =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    return !(row.features & more) && !(row.state & marked) &&
           row.backgroundBrush.style() == Qt::NoBrush;
}

// The viewport's own background, which the style draws the row over, when
// it is one colour throughout.
std::optional<QColor> PlainBackground(const QStyleOptionViewItem& row) {
    const auto* view = qobject_cast<const QAbstractScrollArea*>(row.widget);
    if (view == nullptr) {
        return std::nullopt;
    }
    const QWidget* viewport = view->viewport();
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    if (!viewport->autoFillBackground() || brush.style() != Qt::SolidPattern || !brush.isOpaque()) {
        return std::nullopt;
    }
    return brush.color();
}

// The picture without the columns right of the text, which are the
// background the viewport has already drawn there: a row's text is a few
// words, its row the list's width. Compared as the surface's own bytes.
QImage* CutToItsText(QImage* picture, const QColor& background) {
    QImage plain(1, 1, picture->format());
    plain.fill(background);
    const int pixelBytes = picture->depth() / 8;
    if (pixelBytes == 0) {
        return picture;
    }
    int width = 0;
    for (int y = 0; y < picture->height(); ++y) {
        const uchar* line = picture->constScanLine(y);
        int right = picture->width();
        while (right > width &&
               std::memcmp(line + (right - 1) * pixelBytes, plain.constBits(), pixelBytes) == 0) {
            --right;
        }
        width = std::max(width, right);
    }
    if (width == picture->width()) {
        return picture;
    }
    auto* cut = new QImage(picture->copy(0, 0, std::max(width, 1), picture->height()));
    delete picture;
    return cut;
}

} // namespace

RowPictureDelegate::RowPictureDelegate(QObject* parent)
    : QStyledItemDelegate(parent), pictures_(KeptPicturesKiB) {}

void RowPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QImage* surface = Surface(*painter);
    const qreal ratio = surface != nullptr ? surface->devicePixelRatio() : 1.0;
    const std::optional<QColor> background = PlainBackground(row);
    const bool picturesHold =
        surface != nullptr && background && PlainRow(row) && CopiesAsItIs(*painter, ratio);
    if (!picturesHold) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Look look{row.text,
                    row.font,
                    row.palette.cacheKey(),
                    row.widget->style(),
                    row.state,
                    row.features,
                    row.displayAlignment,
                    row.textElideMode,
                    row.direction,
                    row.rect.size() * ratio,
                    surface->format(),
                    background->rgba()};
    if (const QImage* picture = pictures_.object(look)) {
        painter->drawImage(option.rect.topLeft(), *picture);
        return;
    }
    auto* made = new QImage(look.pixels, look.format);
    made->setDevicePixelRatio(ratio);
    made->fill(*background);
    QPainter onPicture(made);
    onPicture.setFont(painter->font());
    onPicture.setPen(painter->pen());
    onPicture.setBrush(painter->brush());
    onPicture.setRenderHints(painter->renderHints());
    QStyleOptionViewItem atOrigin = option;
    atOrigin.rect.moveTopLeft({0, 0});
    QStyledItemDelegate::paint(&onPicture, atOrigin, index);
    onPicture.end();
    painter->drawImage(option.rect.topLeft(), *made);
    QImage* kept = CutToItsText(made, *background);
    pictures_.insert(look, kept, std::max<qsizetype>(kept->sizeInBytes() / 1024, 1));
}

size_t qHash(const RowPictureDelegate::Look& look, size_t seed) {
    return qHashMulti(seed, look.text, look.palette, look.state.toInt(), look.features.toInt(),
                      look.pixels.width(), look.pixels.height(), look.background);
}
