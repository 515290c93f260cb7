/*
 * Presents a QListWidget to assistive tools as a list whose rows can be read, selected and opened.
 * The list object makes row objects on demand, registers them with QAccessible and keeps their ids
 * in row order. A row stores only its number and asks the widget for text, place and state at each
 * call, so nothing needs updating when the list is refilled. Opening goes back through the list
 * object, which runs the callback later from the event loop.
 */
#include "platform/qt/accessible_list.h"

#include <QListWidget>
#include <QTimer>

namespace {

// One row of the list, known by its place: the list is rebuilt whole after
// every change, so a row is the text shown at that place now.
class AccessibleRow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleRow(const AccessibleList& list, int row) : list_(list), row_(row) {}

    // A row object outlives the row it shows: after the list shrinks from 5 to 3, rows 3 and 4 are
    // invalid, and they turn valid again if it grows back. Item() relies on this check.
    bool isValid() const override { return List() != nullptr && row_ < List()->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_.window(); }
    QAccessibleInterface* parent() const override { return const_cast<AccessibleList*>(&list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && Item() != nullptr ? Item()->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (Item() == nullptr) {
            return {};
        }
        // visualItemRect answers in viewport coordinates, while accessibility wants screen ones.
        const QRect shown = List()->visualItemRect(Item());
        return QRect(List()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        if (QListWidgetItem* item = Item()) {
            state.selected = item->isSelected();
            state.focused = List()->hasFocus() && List()->currentItem() == item;
            state.invisible = state.offscreen =
                !List()->viewport()->rect().intersects(List()->visualItemRect(item));
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action base lies at another address than the first base, and the
        // caller gets a bare void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return {AccessibleList::OpenAction, toggleAction()};
    }
    void doAction(const QString& action) override {
        if (action == AccessibleList::OpenAction) {
            list_.Open(row_);
        } else if (action == toggleAction() && Item() != nullptr) {
            if (Item()->isSelected()) {
                List()->clearSelection();
            } else {
                List()->setCurrentItem(Item());
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QListWidget* List() const { return list_.List(); }
    QListWidgetItem* Item() const { return isValid() ? List()->item(row_) : nullptr; }

    const AccessibleList& list_;
    int row_;
};

} // namespace

AccessibleList::AccessibleList(QListWidget* list, std::function<void(int)> opens)
    : QAccessibleWidget(list, QAccessible::List), opens_(std::move(opens)) {}

AccessibleList::~AccessibleList() {
    // Rows hold a reference to this list, so they must leave the registry, which deletes them,
    // before it goes.
    for (QAccessible::Id id : rows_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QListWidget* AccessibleList::List() const {
    return static_cast<QListWidget*>(widget());
}

int AccessibleList::childCount() const {
    return List()->count();
}

QAccessibleInterface* AccessibleList::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // Fills the gap up to index so that a position in rows_ is the row number: with one row made,
    // child(3) adds 1, 2 and 3. Later calls return the same objects.
    while (static_cast<int>(rows_.size()) <= index) {
        rows_.push_back(QAccessible::registerAccessibleInterface(
            new AccessibleRow(*this, static_cast<int>(rows_.size()))));
    }
    return QAccessible::accessibleInterface(rows_[static_cast<std::size_t>(index)]);
}

int AccessibleList::indexOfChild(const QAccessibleInterface* child) const {
    // Stops at the current count too, so a row object left over from a longer list gives -1.
    for (std::size_t i = 0; i < rows_.size() && static_cast<int>(i) < childCount(); ++i) {
        if (QAccessible::accessibleInterface(rows_[i]) == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QAccessibleInterface* AccessibleList::childAt(int x, int y) const {
    const QPoint at = List()->viewport()->mapFromGlobal(QPoint(x, y));
    QListWidgetItem* item = List()->itemAt(at);
    return item != nullptr ? child(List()->row(item)) : nullptr;
}

QAccessibleInterface* AccessibleList::focusChild() const {
    return List()->hasFocus() && List()->currentRow() >= 0 ? child(List()->currentRow()) : nullptr;
}

void AccessibleList::Open(int row) const {
    // Runs after the accessibility call has returned, so the callback may rebuild the list or
    // block without holding up the caller. It captures copies instead of this, which may be gone
    // by then, and checks the row again because the list may have shrunk meanwhile.
    QTimer::singleShot(0, List(), [list = QPointer<QListWidget>(List()), opens = opens_, row] {
        if (list != nullptr && row < list->count()) {
            opens(row);
        }
    });
}
