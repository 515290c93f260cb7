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

bool ListBox::BelowTheRows(const QMouseEvent& event) const {
    return !indexAt(event.position().toPoint()).isValid();
}

void ListBox::focusInEvent(QFocusEvent* event) {
    // The view asks for the first row as it takes the focus, to make it
    // current; it gets none.
    takingFocus_ = true;
    QListWidget::focusInEvent(event);
    takingFocus_ = false;
}

QModelIndex ListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    return takingFocus_ ? QModelIndex() : QListWidget::moveCursor(action, modifiers);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (count() > 0 && selectedItems().isEmpty() && MovesThroughTheRows(event->key())) {
        setCurrentRow(std::max(currentRow(), 0), QItemSelectionModel::ClearAndSelect);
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
