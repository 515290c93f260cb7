#pragma once

#include <QListWidget>

// A list of rows that answers the pointer and the keys as a list box on
// Windows does. A click or a double-click below the last row leaves the
// selection as it is (so the double-click opens the selected row). Focus
// alone makes no row current; with no row selected, the first key that
// moves through the rows selects the row it starts from (the first, unless
// a row was made current before) instead of the one after it, and screen
// readers hear of that row as it is selected.
class ListBox : public QListWidget {
public:
    explicit ListBox(QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool BelowTheRows(const QMouseEvent& event) const;

    bool takingFocus_ = false;
};
