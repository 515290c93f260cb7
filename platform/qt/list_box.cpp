/*
 * Deals itself with presses that hit no row and with the first moving key while nothing is
 * selected; all other input goes on to QListWidget, which selects and moves as usual.
 */
#include "platform/qt/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

bool MovesThroughTheRows(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {}

// True over the empty space after the last row, and everywhere in an empty list.
bool ListBox::BelowTheRows(const QMouseEvent& event) const {
    return !indexAt(event.position().toPoint()).isValid();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (count() > 0 && selectedItems().isEmpty() && MovesThroughTheRows(event->key())) {
        // With no current row currentRow() is -1, which becomes row 0; a current but unselected
        // row 3 stays 3. The count() check above ensures that row 0 exists.
        const int row = std::max(currentRow(), 0);
        // Made current anew: only a change of the current row is announced.
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (BelowTheRows(*event)) {
        event->accept(); // the focus came with the press; the selection stays
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (BelowTheRows(*event)) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}
