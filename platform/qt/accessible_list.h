#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <functional>
#include <vector>

class QListWidget;

// The catalogue list as screen readers see it: a named list whose rows are
// items with an "Open" action that does what a double-click on the row does,
// and a "Toggle" action that selects the row or clears the selection.
class AccessibleList : public QAccessibleWidget {
public:
    static constexpr const char* OpenAction = "Open";

    // opens is called with a row, later, from the event loop: the action
    // returns to the screen reader at once, before any message box opens.
    AccessibleList(QListWidget* list, std::function<void(int row)> opens);
    ~AccessibleList() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QListWidget* List() const;
    void Open(int row) const;

private:
    std::function<void(int)> opens_;
    mutable std::vector<QAccessible::Id> rows_; // made on first use, one per row
};
