#pragma once

#include <QListWidget>

// A list of rows that answers the pointer and the keys as a list box on
// Windows does. A click or a double-click below the last row leaves the
// selection as it is (so the double-click opens the selected row). With no
// row selected, the first key that moves through the rows selects the row
// that has the focus mark (the first, when the list has just taken the
// focus) instead of the one after it, and screen readers hear of that row as
// of any row a key moves to.
class ListBox : public QListWidget {
public:
    explicit ListBox(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool BelowTheRows(const QMouseEvent& event) const;
};
