// Memory over many prompts: Add (a path and a name typed into the prompts)
// and Delete of that entry, again and again, in the real window. Prints the
// resident memory at the start, after the first cycle and after each fifth
// of the cycles. Run in a
// folder of its own, which its saves write to, on an X display.
// Usage: prompt_memory_benchmark [CYCLES]
#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/file_system.h"
#include "platform/qt/qt_desktop_runtime.h"
#include "tests/qt/shown_window.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 5000;
    QtDesktopRuntime runtime(argc, argv);
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    Form1 form(runtime, *files);
    const WindowDescription window = Form1Window();
    runtime.SetApplicationTitle(window.applicationTitle);
    runtime.Open(window, form.Events());

    // Each prompt, as soon as it is open, is answered: the path, then the name.
    int answered = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&answered] {
        if (auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            prompt->setTextValue(answered++ % 2 == 0 ? "/archives/tax papers.zip" : "Tax papers");
            prompt->accept();
        }
    });
    answerer.start(0);

    QListWidget& list = ShownMainWindow()->List();
    const int step = cycles / 5 > 0 ? cycles / 5 : 1;
    std::printf("%8s %14s\n", "Cycles", "Resident KiB");
    std::printf("%8d %14ld\n", 0, ResidentKiB());
    long afterFirst = 0; // once the first prompts have been made and shown
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        form.Command1_Click();
        list.setCurrentRow(0);
        form.Command2_Click();
        QApplication::processEvents();
        if (cycle == 1) {
            afterFirst = ResidentKiB();
            std::printf("%8d %14ld\n", cycle, afterFirst);
        }
        if (cycle % step == 0) {
            std::printf("%8d %14ld\n", cycle, ResidentKiB());
        }
    }
    const long growth = ResidentKiB() - afterFirst;
    std::printf("Growth after the first cycle: %ld KiB, %.2f KiB a cycle (%d prompts)\n", growth,
                cycles > 1 ? static_cast<double>(growth) / (cycles - 1) : 0.0, answered);
    return 0;
}
