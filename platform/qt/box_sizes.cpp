#include "platform/qt/box_sizes.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <limits>

namespace {

// Title bars draw their text in a bold face at about the size of the
// application's font; an icon, up to three buttons and margins take about
// six lines' height more.
int TitleBarWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

constexpr int PathCharacters = 60;

} // namespace

void WidenForTitle(QMessageBox& box) {
    // The box fixes its own size from its layout, so the room goes there.
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (layout == nullptr) {
        return;
    }
    layout->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                    QSizePolicy::Minimum),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

void WidenForPaths(QInputDialog& prompt) {
    auto* field = prompt.findChild<QLineEdit*>();
    if (field == nullptr) {
        return;
    }
    const QFontMetrics metrics(field->font());
    const QMargins margins = field->textMargins() + field->contentsMargins();
    // Digits are about as wide as the letters of a path; the frame and the
    // cursor take a few pixels more than the text itself.
    field->setMinimumWidth(metrics.horizontalAdvance(QString(PathCharacters, u'0')) +
                           margins.left() + margins.right() + 2 * metrics.height());
}

void HoldAnyLength(QInputDialog& prompt) {
    if (auto* field = prompt.findChild<QLineEdit*>()) {
        field->setMaxLength(std::numeric_limits<int>::max());
    }
}
