// The start, an Add and a Delete at 1000 entries in the real window, on a
// folder where every file-system call takes a while: run under
// bench/slow_folder_shim.cpp, in the folder it slows (bench/slow_folder.sh).
// For each: the time until the list is shown again and the file saved, and
// the calls it made on the folder, by kind; then the calls the file watch
// made once the change had settled. Beside them, the least a save can do:
// lock and read the file, write, flush and rename a new one, flush the
// folder. Medians over the rounds, each a freshly started window.
// Usage: slow_folder_benchmark [ROUNDS]
#include "app/form1.h"
#include "app/form1_window.h"
#include "bench/slow_folder.h"
#include "bench/window_rounds.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"
#include "platform/qt/qt_desktop_runtime.h"
#include "tests/qt/shown_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QListWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using CountsFunction = void (*)(SlowFolderCounts*);
CountsFunction countsOf = nullptr;

SlowFolderCounts CountsNow() {
    SlowFolderCounts counts;
    countsOf(&counts);
    return counts;
}

SlowFolderCounts Since(const SlowFolderCounts& before) {
    SlowFolderCounts counts = CountsNow();
    for (int kind = 0; kind < static_cast<int>(SlowCall::Kinds); ++kind) {
        counts.calls[kind] -= before.calls[kind];
    }
    return counts;
}

// Long enough for the file watch to see the change settle and look again.
void LetTheWatchLook() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3 * FileChangeSettleMilliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Answers the prompts an Add opens with these texts, in order.
void AnswerPrompts(std::vector<QString> answers) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, answers, next = std::size_t{0}]() mutable {
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (prompt == nullptr || !prompt->isVisible()) {
            return;
        }
        prompt->setTextValue(answers[next++]);
        prompt->accept();
        if (next == answers.size()) {
            poll->deleteLater();
        }
    });
    poll->start();
}

struct Sample {
    double milliseconds = 0;
    SlowFolderCounts calls;
};

struct Round {
    Sample start, add, addWatch, remove, removeWatch, floor;
};

// The step, and with settled what it posted for the window to do. Named
// in the shim's trace, when it writes one, ahead of the step's calls.
template <typename Step> Sample Measure(const char* what, const Step& step, bool settled = true) {
    if (std::getenv("TARNWELL_SLOW_FOLDER_TRACE") != nullptr) {
        std::fprintf(stderr, "slow folder: == %s\n", what);
    }
    const SlowFolderCounts before = CountsNow();
    QElapsedTimer timer;
    timer.start();
    step();
    if (settled) {
        Settle();
    }
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, Since(before)};
}

// The calls no save of a changed list can do without, made as a save makes
// them: the writers' lock on the file, one look at it and one read, a new
// file beside it written, flushed and renamed over it, the folder flushed.
void LeastSave() {
    const int file = open("ziplog.ini", O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    fcntl(file, F_OFD_SETLKW, &lock);
    struct stat status {};
    fstat(file, &status);
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t got = read(file, bytes.data(), bytes.size());
    bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    const int made = open(".ziplog.ini.least", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    [[maybe_unused]] const ssize_t written = write(made, bytes.data(), bytes.size());
    fsync(made);
    close(made);
    rename(".ziplog.ini.least", "ziplog.ini");
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(folder);
    close(folder);
    close(file);
}

Round RunRound(QtDesktopRuntime& runtime, FileSystem& files) {
    WriteCatalogue(ZipEntryTable::Capacity);
    Round round;
    std::unique_ptr<Form1> form;
    round.start = Measure("Start", [&] {
        form = std::make_unique<Form1>(runtime, files);
        runtime.Open(Form1Window(), form->Events());
        QElapsedTimer waited;
        waited.start();
        while (!ShownMainWindow()->windowHandle()->isExposed() && waited.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    });
    LetTheWatchLook();
    // The Add is the one to the 1000th entry, to a catalogue of 999.
    ShownMainWindow()->List().setCurrentRow(0);
    form->Command2_Click();
    Settle();
    LetTheWatchLook();
    round.add = Measure("Add", [&] {
        AnswerPrompts({"/home/user/archives/new.zip", "New archive"});
        form->Command1_Click();
    });
    round.addWatch = Measure("the watch after the Add", LetTheWatchLook);
    ShownMainWindow()->List().setCurrentRow(0);
    Settle();
    round.remove = Measure("Delete", [&] { form->Command2_Click(); });
    round.removeWatch = Measure("the watch after the Delete", LetTheWatchLook);
    WriteCatalogue(ZipEntryTable::Capacity);
    LetTheWatchLook();
    round.floor = Measure("the least save", LeastSave, false);
    LetTheWatchLook();
    return round;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time (unless timed is false: a wait of a set length), the
// times the floor, and the calls of the last round.
void Print(const char* what, const std::vector<Round>& rounds, Sample Round::*sample, double floor,
           bool timed = true) {
    std::vector<double> times;
    times.reserve(rounds.size());
    for (const Round& round : rounds) {
        times.push_back((round.*sample).milliseconds);
    }
    const SlowFolderCounts& calls = (rounds.back().*sample).calls;
    std::printf("%-22s", what);
    if (timed) {
        std::printf(" %8.1f ms", Median(times));
    }
    if (floor > 0) {
        std::printf(" (%.2fx the least save)", Median(times) / floor);
    }
    std::printf("%s%llu calls:", timed ? ", " : " ",
                static_cast<unsigned long long>(calls.Total()));
    for (int kind = 0; kind < static_cast<int>(SlowCall::Kinds); ++kind) {
        if (calls.calls[kind] != 0) {
            std::printf(" %s %llu", NameOf(static_cast<SlowCall>(kind)),
                        static_cast<unsigned long long>(calls.calls[kind]));
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    countsOf = reinterpret_cast<CountsFunction>(dlsym(RTLD_DEFAULT, SlowFolderCountsName));
    if (countsOf == nullptr) {
        std::fprintf(stderr, "run under the slow folder shim: bench/slow_folder.sh BUILD_DIR\n");
        return 2;
    }
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    QtDesktopRuntime runtime(argc, argv);
    const std::unique_ptr<FileSystem> files = CreateFileSystem();
    runtime.SetApplicationTitle(Form1Window().applicationTitle);
    std::vector<Round> measured;
    measured.reserve(static_cast<std::size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        measured.push_back(RunRound(runtime, *files));
    }
    std::vector<double> floors;
    floors.reserve(measured.size());
    for (const Round& round : measured) {
        floors.push_back(round.floor.milliseconds);
    }
    const double floor = Median(floors);
    Print("Start", measured, &Round::start, 0);
    Print("Add", measured, &Round::add, floor);
    Print("  the watch after it", measured, &Round::addWatch, 0, false);
    Print("Delete", measured, &Round::remove, floor);
    Print("  the watch after it", measured, &Round::removeWatch, 0, false);
    Print("The least save", measured, &Round::floor, 0);
    return 0;
}
