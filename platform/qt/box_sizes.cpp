#include "platform/qt/box_sizes.h"

#include "platform/shared/long_runs.h"
#include "platform/shared/title_bar.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>
#include <limits>
#include <string>

namespace {

// Title bars draw their text in a bold face at about the size of the
// application's font.
int TitleBarWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return ::TitleBarWidth(metrics.horizontalAdvance(title), metrics.height());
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

void SetTextWithinTheScreen(QMessageBox& box, const QString& text) {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // A message box keeps its text within half the screen and 500 pixels
    // where it can; two thirds of that leave room for letters wider than the
    // average.
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 800;
    const int width = std::min(screenWidth / 2, 500) * 2 / 3;
    const int perCharacter = std::max(1, QFontMetrics(QApplication::font()).averageCharWidth());
    const std::u16string broken =
        WithLongRunsBroken(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())),
                           static_cast<std::size_t>(std::max(20, width / perCharacter)));
    const QString shown(reinterpret_cast<const QChar*>(broken.data()),
                        static_cast<qsizetype>(broken.size()));
    box.setText(shown);
    // The label picks a width of its own for the lines it wraps at blanks,
    // which a line without one may not fit in.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        int widest = 0;
        for (const QString& line : shown.split(u'\n')) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        label->setMinimumWidth(std::min(widest, width + width / 2));
    }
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
