// The list shows a change before its save writes the file: on a slow disk
// or a share the save's flushes would otherwise keep the old rows on the
// screen until they end.
#include "tests/qt/window_fixture.h"
#include "tests/support/catalogue_files.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QTest>
#include <optional>

namespace {

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

class TwoEntriesWindow : public RealWindow {
protected:
    void PrepareFolder() override {
        WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}));
    }
};

TEST_F(TwoEntriesWindow, DeleteDrawsTheListBeforeTheSaveWritesTheFile) {
    auto& list = Control<QListWidget>("List1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    ASSERT_EQ(list.count(), 2);
    list.setCurrentRow(0);
    QCoreApplication::sendPostedEvents(); // the selection drawn: what is drawn next is the Delete
    QCoreApplication::processEvents();
    PaintCount count;
    list.viewport()->installEventFilter(&count);
    std::optional<int> paintsAtWrite;
    files.beforeReplacing = [&] { paintsAtWrite = count.paints; };

    QTest::mouseClick(&Control("Command2"), Qt::LeftButton);

    ASSERT_TRUE(paintsAtWrite.has_value()) << "the Delete was not saved";
    EXPECT_GT(*paintsAtWrite, 0) << "the list was not drawn before the save";
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", {{"B", "b.zip"}}));
}

} // namespace
