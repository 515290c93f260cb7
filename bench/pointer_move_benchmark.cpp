// Pointer moves over the list of the real window with 1000 entries, beside
// the same moves over a bare Qt window with the same list and nothing else:
// each move goes in as the display's would and is handled, with whatever it
// draws, before the next. Prints the median time of a round of moves over
// each and their ratio. Run in a folder of its own, on an X display.
// Usage: pointer_move_benchmark [ROUNDS]
#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/file_system.h"
#include "platform/qt/qt_desktop_runtime.h"
#include "tests/qt/shown_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int MovesARound = 400;

void Settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Down and up across the rows, a few pixels a move, as a hand moves.
double MedianRoundMilliseconds(QWidget& window, QListWidget& list, int rounds) {
    QWidget* rows = list.viewport();
    QTest::mouseMove(rows, QPoint(20, 2));
    Settle();
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int move = 0; move < MovesARound; ++move) {
            const int step = move % 200 < 100 ? move % 100 : 100 - move % 100;
            QTest::mouseMove(rows, QPoint(20 + step, 2 + 3 * step));
            Settle();
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    (void)window;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    QtDesktopRuntime runtime(argc, argv);
    {
        std::ofstream file("ziplog.ini", std::ios::binary | std::ios::trunc);
        file << "/usr/bin/file-roller\r\n";
        for (int entry = 0; entry < 1000; ++entry) {
            file << "Archive number " << entry << "\r\n/home/user/archives/archive-" << entry
                 << ".zip\r\n";
        }
    }
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    Form1 form(runtime, *files);
    runtime.SetApplicationTitle(Form1Window().applicationTitle);
    runtime.Open(Form1Window(), form.Events());
    MainWindow& window = *ShownMainWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }

    QWidget bare;
    bare.setFixedSize(window.size());
    auto* list = new QListWidget(&bare);
    list->setGeometry(window.List().geometry());
    for (int row = 0; row < 1000; ++row) {
        list->addItem(QString("Archive number %1").arg(row));
    }
    bare.move(window.pos());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        std::fprintf(stderr, "the bare window was not shown\n");
        return 1;
    }

    const double ours = MedianRoundMilliseconds(window, window.List(), rounds);
    window.hide();
    const double least = MedianRoundMilliseconds(bare, *list, rounds);
    std::printf("%d pointer moves over the list: Tarnwell %.2f ms, bare window %.2f ms (%.2fx)\n",
                MovesARound, ours, least, ours / least);
    return 0;
}
