// A Delete in the real window, at a catalogue of a few entries, of as many
// as fill the list and of 1000:
// from the click until the list is drawn again and the file saved, each
// round a freshly loaded window. The three sizes take turns, round after
// round, so that a machine busy with other work slows each alike. Prints the
// median of each size and its ratio to the first. Run in a folder of its
// own, on an X display.
// Usage: list_change_benchmark [ROUNDS]
#include "app/form1.h"
#include "app/form1_window.h"
#include "bench/window_rounds.h"
#include "platform/file_system.h"
#include "platform/qt/qt_desktop_runtime.h"
#include "tests/qt/shown_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double DeleteMilliseconds(QtDesktopRuntime& runtime, FileSystem& files, int entries) {
    WriteCatalogue(entries);
    Form1 form(runtime, files);
    runtime.Open(Form1Window(), form.Events());
    QElapsedTimer waited;
    waited.start();
    while (!ShownMainWindow()->windowHandle()->isExposed() && waited.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Settle();
    ShownMainWindow()->List().setCurrentRow(0);
    Settle();
    QElapsedTimer timer;
    timer.start();
    form.Command2_Click();
    Settle();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
    QtDesktopRuntime runtime(argc, argv);
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    runtime.SetApplicationTitle(Form1Window().applicationTitle);
    // 30 entries fill the list, and give it its scroll bar, as 1000 do.
    const std::vector<int> sizes = {10, 30, 1000};
    std::vector<std::vector<double>> times(sizes.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t size = 0; size < sizes.size(); ++size) {
            times[size].push_back(DeleteMilliseconds(runtime, *files, sizes[size]));
        }
    }
    const double few = Median(times[0]);
    const double full = Median(times[1]);
    const double many = Median(times[2]);
    std::printf("Delete at 10 entries:   %6.2f ms\n", few);
    std::printf("Delete at 30 entries:   %6.2f ms (%.2fx)\n", full, full / few);
    std::printf("Delete at 1000 entries: %6.2f ms (%.2fx)\n", many, many / few);
    return 0;
}
