/*
 * Compares pictures of the list taken from the screen after a change with pictures taken after a
 * forced full repaint; the two must match pixel for pixel. ListLook shows the window, lets pending
 * drawing finish and grabs the part asked for. The row tests swap in Qt's plain delegate before
 * the second picture, while the scroll bar tests just repaint the bar. In both, the first picture
 * must be taken before the repaint, or a stale drawing would go unseen.
 */
#include "app/form1_window.h"
#include "platform/qt/main_window.h"
#include "tests/support/list_rows_cases.h"

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The list shows on the screen what the style itself would draw there, after
// each change: its rows are copied from pictures of earlier drawings, and its
// scroll bar is drawn again only when what it shows changes.
class ListLook : public testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Draws what the last change left to draw, as the event loop would.
    static void DrawWhatIsDue() {
        // Posted events, such as requests to update, are delivered first; the second call handles
        // what is still waiting, including events from the window system.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    // The pixels of the window's surface under a part of the list.
    QImage OnScreen(const QWidget& part) {
        DrawWhatIsDue();
        // The grab is taken from the whole window, so the part's corner has to be given in window
        // coordinates.
        const QPoint at = part.mapTo(&window, QPoint(0, 0));
        return window.screen()
            ->grabWindow(window.winId(), at.x(), at.y(), part.width(), part.height())
            .toImage();
    }

    MainWindow window{Form1Window(), {}};
    QListWidget& list = window.List();
};

struct RowsLook {
    std::string name;
    std::function<void(MainWindow&)> change;
};

void PrintTo(const RowsLook& look, std::ostream* out) {
    *out << look.name;
}

const std::vector<RowsLook>& RowsLooks() {
    static const std::vector<RowsLook> looks = {
        {"first_shown", [](MainWindow&) {}},
        {"a_row_selected", [](MainWindow& window) { window.List().setCurrentRow(3); }},
        {"the_selected_row_deleted",
         [](MainWindow& window) {
             window.List().setCurrentRow(0);
             // Lets the selected row be drawn before it is deleted, so the change starts from a
             // picture with the selection in it.
             QApplication::processEvents();
             std::vector<std::string> rows = Rows(40);
             rows.erase(rows.begin());
             window.ShowListRows(rows);
         }},
        {"a_row_added_at_the_top",
         [](MainWindow& window) {
             std::vector<std::string> rows = Rows(40);
             rows.insert(rows.begin(), "New");
             window.ShowListRows(rows);
         }},
        {"scrolled_by_a_page",
         [](MainWindow& window) {
             window.List().verticalScrollBar()->triggerAction(QScrollBar::SliderPageStepAdd);
         }},
        {"a_name_wider_than_the_list",
         [](MainWindow& window) {
             std::vector<std::string> rows = Rows(40);
             rows[1] = std::string(200, 'W');
             window.ShowListRows(rows);
         }},
        {"the_list_with_the_focus",
         [](MainWindow& window) {
             window.List().setFocus();
             window.List().setCurrentRow(2);
         }},
    };
    return looks;
}

class ListRowsLook : public ListLook, public testing::WithParamInterface<RowsLook> {};

TEST_P(ListRowsLook, TheRowsShowAsTheStyleDrawsThem) {
    // All the changes start from these 40 rows already drawn; the ones that edit rows build the
    // same 40 again and alter one, so only that difference reaches the window.
    window.ShowListRows(Rows(40));
    DrawWhatIsDue();
    GetParam().change(window);
    const QImage shown = OnScreen(*list.viewport());

    // The plain delegate draws each visible row through the style, which makes the second picture
    // the reference. A view doesn't own its delegate, so the list is made its parent to delete it.
    list.setItemDelegate(new QStyledItemDelegate(&list));
    list.viewport()->repaint();
    EXPECT_TRUE(shown == OnScreen(*list.viewport()));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, ListRowsLook, testing::ValuesIn(RowsLooks()),
                         [](const auto& info) { return info.param.name; });

struct ScrollBarChange {
    std::string name;
    int rowsBefore;
    bool atTheEnd; // scrolled to the last row before the change
    int rowsAfter;
};

void PrintTo(const ScrollBarChange& change, std::ostream* out) {
    *out << change.name;
}

class ListScrollBarLook : public ListLook, public testing::WithParamInterface<ScrollBarChange> {};

TEST_P(ListScrollBarLook, TheScrollBarShowsTheListAsItIsNow) {
    const ScrollBarChange& change = GetParam();
    window.ShowListRows(Rows(change.rowsBefore));
    DrawWhatIsDue();
    QScrollBar& bar = *list.verticalScrollBar();
    // At the end, going from 1000 to 999 rows also lowers the furthest scroll position, so the
    // slider has to move as well as change its range.
    if (change.atTheEnd) {
        list.scrollToBottom();
        DrawWhatIsDue();
    }
    window.ShowListRows(Rows(change.rowsAfter));
    const QImage shown = OnScreen(bar);

    // Draws the whole bar at once from its present state, giving the picture that the earlier one
    // must equal.
    bar.repaint();
    EXPECT_TRUE(shown == OnScreen(bar));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListScrollBarLook,
    testing::Values(ScrollBarChange{"a_long_list_loses_a_row", 1000, false, 999},
                    ScrollBarChange{"a_long_list_gains_a_row", 1000, false, 1001},
                    ScrollBarChange{"a_full_list_loses_rows", 40, false, 30},
                    ScrollBarChange{"a_full_list_gains_rows", 30, false, 40},
                    ScrollBarChange{"at_the_end_a_long_list_loses_a_row", 1000, true, 999}),
    [](const auto& info) { return info.param.name; });

} // namespace
