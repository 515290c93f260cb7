/*
 * Drives the list with real clicks and key presses, and changes its rows while it is scrolled, to
 * check which row is selected, opened, current or at the top. ListWindow turns each abstract step
 * of the shared cases into a Qt event and records the row selected at each double-click. ListRows
 * builds its own window, since it needs a thousand rows and a set scroll position.
 */
#include "app/form1_window.h"
#include "platform/qt/main_window.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/list_box_cases.h"
#include "tests/support/list_rows_cases.h"

#include <QListWidget>
#include <QTest>

namespace {

// The list of the window as the user's pointer and keys reach it.
class ListWindow : public testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> rows;
        rows.reserve(ListBoxRows);
        for (int row = 0; row < ListBoxRows; ++row) {
            rows.push_back("Archive " + std::to_string(row));
        }
        window.ShowListRows(rows);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Gives -1 when nothing is selected, which is also what a double-click then adds to opened.
    int SelectedRow() const {
        const QList<QListWidgetItem*> selected = list.selectedItems();
        return selected.isEmpty() ? -1 : list.row(selected.first());
    }

    // Works from the first row's rectangle, so it also gives points for rows that don't exist.
    // With rows 20 pixels high, Row(2) lies 40 pixels under the middle of row 0. It needs at least
    // one item, and rows of equal height. The point is in viewport coordinates, which is why
    // clicks go to the viewport and keys to the list.
    QPoint Row(int row) const {
        const QRect first = list.visualItemRect(list.item(0));
        return first.center() + QPoint(0, row * first.height());
    }

    void Perform(ListStep step) {
        QWidget* rows = list.viewport();
        // The last row is ListBoxRows - 1, so this point is three rows further down, in the empty
        // part of the list.
        const QPoint below = Row(ListBoxRows + 2);
        switch (step) {
        case ListStep::ClickFirstRow:
            return QTest::mouseClick(rows, Qt::LeftButton, {}, Row(0));
        case ListStep::ClickSecondRow:
            return QTest::mouseClick(rows, Qt::LeftButton, {}, Row(1));
        case ListStep::ClickBelowTheRows:
            return QTest::mouseClick(rows, Qt::LeftButton, {}, below);
        case ListStep::DoubleClickBelowTheRows:
            return DoubleClick(rows, Qt::LeftButton, below);
        case ListStep::FocusTheList: {
            QWidget* edit = window.findChild<QWidget*>("Command3"); // just before the list
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Tab);
            ASSERT_TRUE(list.hasFocus());
            return;
        }
        case ListStep::Down:
            return QTest::keyClick(&list, Qt::Key_Down);
        case ListStep::Up:
            return QTest::keyClick(&list, Qt::Key_Up);
        case ListStep::End:
            return QTest::keyClick(&list, Qt::Key_End);
        }
    }

    // Declared before the window because the handler writes to it: members are destroyed in
    // reverse order, so the window goes first.
    std::vector<int> opened;
    MainWindow window{Form1Window(), {{"List1", WindowEvent::DoubleClick, [this] {
                                           opened.push_back(SelectedRow());
                                       }}}};
    QListWidget& list = window.List();
};

class ListBoxAnswers : public ListWindow, public testing::WithParamInterface<ListBoxCase> {};

TEST_P(ListBoxAnswers, SelectAndOpenAsTheListBoxOfWindowsDoes) {
    PlayListBoxCase(
        GetParam(), [this](ListStep step) { Perform(step); }, [this] { return SelectedRow(); },
        opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListBoxAnswers, testing::ValuesIn(ListBoxCases()));

// Screen readers announce a row as it becomes the current one, which is how
// the keys move through the rows. The row the list marks as it takes the
// focus becomes current anew as the first key selects it.
TEST_F(ListWindow, TheRowTheFirstKeySelectsBecomesCurrent) {
    Perform(ListStep::FocusTheList);
    std::vector<int> madeCurrent;
    // Connected after the list has taken the focus, so that only changes caused by the key are
    // recorded.
    QObject::connect(&list, &QListWidget::currentRowChanged,
                     [&](int row) { madeCurrent.push_back(row); });
    Perform(ListStep::Down);
    // -2 stands for no signal at all, since -1 is a value the signal itself can carry when no row
    // is current.
    EXPECT_EQ(madeCurrent.empty() ? -2 : madeCurrent.back(), 0);
    EXPECT_EQ(SelectedRow(), 0);
}

class ListRows : public testing::TestWithParam<RowsChange> {};

// The row that was at the top stays there; every row shows its text, and
// nothing is selected or current afterwards.
TEST_P(ListRows, AChangeLeavesTheSameRowAtTheTopAndNoneSelected) {
    MainWindow window(Form1Window(), {});
    QListWidget& list = window.List();
    std::vector<std::string> rows = Rows(1000);
    window.ShowListRows(rows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list.setCurrentRow(700);
    // Scrolls after choosing row 700, because making a row current can itself scroll the list.
    list.scrollToItem(list.item(500), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(list.indexAt(QPoint(0, 0)).row(), 500);

    rows = Changed(rows, GetParam());
    window.ShowListRows(rows);

    ASSERT_EQ(list.count(), static_cast<int>(rows.size()));
    for (int row = 0; row < list.count(); ++row) {
        ASSERT_EQ(list.item(row)->text().toStdString(), rows[row]) << "row " << row;
    }
    // The expected index moves with the row: were one row above it removed, row 500 would be found
    // at 499.
    EXPECT_EQ(list.indexAt(QPoint(0, 0)).row(), GetParam().topAfter);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.currentRow(), -1);
}

INSTANTIATE_TEST_SUITE_P(Changes, ListRows, testing::ValuesIn(RowsChanges()));

} // namespace
