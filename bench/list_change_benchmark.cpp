// A Delete in the real window, at a catalogue of a few entries, of as many
// as fill the list and of 1000:
// from the click until the list is drawn again and the file saved, each
// round a freshly loaded window. Prints the median of each size and its
// ratio to the first. Run in a folder of its own, on an X display.
// Usage: list_change_benchmark [ROUNDS]
#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/file_system.h"
#include "platform/qt/qt_desktop_runtime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteCatalogue(int entries) {
    std::ofstream file("ziplog.ini", std::ios::binary | std::ios::trunc);
    file << "/usr/bin/file-roller\r\n";
    for (int entry = 0; entry < entries; ++entry) {
        file << "Archive number " << entry << "\r\n/home/user/archives/2026/archive-" << entry
             << ".zip\r\n";
    }
}

// Until everything posted (the list's layout, its repaint) is done.
void Settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

double MedianDeleteMilliseconds(QtDesktopRuntime& runtime, FileSystem& files, int entries,
                                int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        WriteCatalogue(entries);
        Form1 form(runtime, files);
        runtime.Open(Form1Window(), form.Events());
        QElapsedTimer waited;
        waited.start();
        while (!runtime.Window()->windowHandle()->isExposed() && waited.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        Settle();
        runtime.Window()->List().setCurrentRow(0);
        Settle();
        QElapsedTimer timer;
        timer.start();
        form.Command2_Click();
        Settle();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    QtDesktopRuntime runtime(argc, argv);
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    runtime.SetApplicationTitle(Form1Window().applicationTitle);
    // 30 entries fill the list, and give it its scroll bar, as 1000 do.
    const double few = MedianDeleteMilliseconds(runtime, *files, 10, rounds);
    const double full = MedianDeleteMilliseconds(runtime, *files, 30, rounds);
    const double many = MedianDeleteMilliseconds(runtime, *files, 1000, rounds);
    std::printf("Delete at 10 entries:   %6.2f ms\n", few);
    std::printf("Delete at 30 entries:   %6.2f ms (%.2fx)\n", full, full / few);
    std::printf("Delete at 1000 entries: %6.2f ms (%.2fx)\n", many, many / few);
    return 0;
}
