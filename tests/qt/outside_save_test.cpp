#include "tests/qt/modal_answers.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/outside_writer.h"

#include <QInputDialog>
#include <QTest>

namespace {

const std::string Before = ZipLogText("ark", {{"A", "a.zip"}});
const std::string AfterT = ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}});
const std::string AfterTU = ZipLogText("ark", {{"A", "a.zip"}, {"T", "t.zip"}, {"U", "u.zip"}});

class OutsideSaveWindow : public RealWindow, public testing::WithParamInterface<Writer> {
protected:
    void PrepareFolder() override { WriteBytes("ziplog.ini", Before); }

    QStringList Rows() {
        QStringList rows;
        auto& list = Control<QListWidget>("List1");
        for (int row = 0; row < list.count(); ++row) {
            rows << list.item(row)->text();
        }
        return rows;
    }
    // Bounded: a notice that never comes fails the test, naming what it waited for.
    bool RowsBecome(const QStringList& rows) {
        return QTest::qWaitFor([&] { return Rows() == rows; }, 2000);
    }
};

// Twice in a row: a rename replaces the file the window watched, and the
// next change of the new file must be heard too.
TEST_P(OutsideSaveWindow, ShowsInTheIdleWindowWithinTwoSeconds) {
    SaveAsAnotherProgram(GetParam(), AfterT);
    EXPECT_TRUE(RowsBecome({"A", "T"})) << "the first outside save did not show";
    SaveAsAnotherProgram(GetParam(), AfterTU);
    EXPECT_TRUE(RowsBecome({"A", "T", "U"})) << "the second outside save did not show";
    EXPECT_EQ(ReadBytes("ziplog.ini"), AfterTU) << "a reload wrote the file";
}

INSTANTIATE_TEST_SUITE_P(Writers, OutsideSaveWindow,
                         testing::Values(Writer::InPlace, Writer::ByRename),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return WriterName(info.param);
                         });

TEST_F(OutsideSaveWindow, WaitsWhileAPromptIsOpenAndShowsOnceItCloses) {
    bool promptWasOpen = false;
    QStringList rowsWhileOpen;
    ++ModalAnswers::Unanswered(); // the prompt is closed by the timer below
    QObject timers;
    QTimer::singleShot(50, &timers, [] { WriteBytes("ziplog.ini", AfterT); });
    // Long after the notice would have shown in an idle window.
    QTimer::singleShot(1200, &timers, [&] {
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        promptWasOpen = prompt != nullptr;
        rowsWhileOpen = Rows();
        --ModalAnswers::Unanswered();
        if (prompt != nullptr) {
            prompt->reject();
        }
    });
    QTest::mouseClick(&Control("Command1"), Qt::LeftButton);

    EXPECT_TRUE(promptWasOpen);
    EXPECT_EQ(rowsWhileOpen, QStringList{"A"});
    EXPECT_TRUE(RowsBecome({"A", "T"})) << "the outside save did not show once the prompt closed";
}

} // namespace
