// The real program, run in the current folder on the offscreen platform,
// with its window driven by a script, so that a test can run it as another
// user of this machine:
//
//   scripted_program CALLS STEP...
//
// CALLS is the file the test's stand-in programs add a line to when they
// start. The steps, in order:
//   rows=N      waits until the list shows N rows
//   open=N      double-clicks row N, then waits for a program to start
//   add=PATH,NAME  clicks "Add..." and answers its two prompts
//   yes         the next question is answered Yes (else Escape answers it)
//   pause       says so, then waits for a line on standard input
// then the window is closed with "Close". Told on standard output, one line
// each, with backslashes and line breaks written out (\\, \n):
//   said TEXT     a message box, closed with OK
//   asked TEXT    a question
//   started LINE  the line a started program added to CALLS
//   paused
//   failed STEP   a step that did not come about within its time
#include "app/program.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto StepWithin = std::chrono::seconds(20);

std::string WrittenOut(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return out;
}

void Tell(const std::string& what, const std::string& text = {}) {
    std::cout << what << (text.empty() ? "" : " ") << WrittenOut(text) << std::endl;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether a line has come on standard input; reading it then.
bool LineOnStandardInput() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) != 1) {
        return false;
    }
    std::string line;
    std::getline(std::cin, line);
    return true;
}

class Script {
public:
    Script(std::string calls, std::deque<std::string> steps)
        : calls_(std::move(calls)), steps_(std::move(steps)) {
        // Two timers: Qt fires no timer again while its own handler runs,
        // and a step's handler runs on inside the boxes it opens.
        QObject::connect(&answerer_, &QTimer::timeout, [this] { AnswerModal(); });
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        answerer_.start(20);
        timer_.start(20);
    }
    bool Failed() const { return failed_; }

private:
    QWidget* Window() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->findChild<QListWidget*>("List1") != nullptr) {
                return top;
            }
        }
        return nullptr;
    }

    // Boxes and prompts are answered in any event loop, the ones they run
    // in included.
    void AnswerModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            AnswerBox(*box);
        } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            prompt->setTextValue(QString::fromStdString(typed_.empty() ? "" : typed_.front()));
            if (!typed_.empty()) {
                typed_.pop_front();
            }
            prompt->accept();
        }
    }

    // A step goes on only from the window's own event loop.
    void Tick() {
        QWidget* window = Window();
        if (QApplication::activeModalWidget() != nullptr || window == nullptr) {
            return;
        }
        Step(*window);
    }

    void AnswerBox(QMessageBox& box) {
        const std::string text = box.text().toStdString();
        if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
            Tell("said", text);
            ok->click();
            return;
        }
        Tell("asked", text);
        if (yes_) {
            yes_ = false;
            box.button(QMessageBox::Yes)->click();
        } else {
            QTest::keyClick(&box, Qt::Key_Escape);
        }
    }

    void Step(QWidget& window) {
        if (steps_.empty()) {
            timer_.stop();
            window.findChild<QPushButton*>("Command4")->click();
            return;
        }
        const std::string step = steps_.front();
        const std::string name = step.substr(0, step.find('='));
        const std::string value =
            step.find('=') == std::string::npos ? "" : step.substr(step.find('=') + 1);
        if (!started_) {
            started_ = true;
            since_ = Clock::now();
            callsBefore_ = ReadWhole(calls_).size();
            if (!Begin(window, name, value)) {
                Fail(step);
                return;
            }
        }
        if (Done(window, name, value)) {
            steps_.pop_front();
            started_ = false;
        } else if (Clock::now() - since_ > StepWithin) {
            Fail(step);
        }
    }

    bool Begin(QWidget& window, const std::string& name, const std::string& value) {
        auto* list = window.findChild<QListWidget*>("List1");
        if (name == "open") {
            const int row = std::stoi(value);
            if (row >= list->count()) {
                return false;
            }
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        } else if (name == "add") {
            typed_ = {value.substr(0, value.find(',')), value.substr(value.find(',') + 1)};
            window.findChild<QPushButton*>("Command1")->click();
        } else if (name == "yes") {
            yes_ = true;
        } else if (name == "pause") {
            Tell("paused");
        } else if (name != "rows") {
            return false;
        }
        return true;
    }

    bool Done(QWidget& window, const std::string& name, const std::string& value) {
        if (name == "rows") {
            return window.findChild<QListWidget*>("List1")->count() == std::stoi(value);
        }
        if (name == "pause") {
            return LineOnStandardInput();
        }
        if (name == "open") {
            const std::string calls = ReadWhole(calls_);
            const std::size_t end = calls.find('\n', callsBefore_);
            if (end == std::string::npos) {
                return false;
            }
            Tell("started", calls.substr(callsBefore_, end - callsBefore_));
        }
        return true;
    }

    void Fail(const std::string& step) {
        Tell("failed", step);
        failed_ = true;
        steps_.clear();
        started_ = false;
    }

    std::string calls_;
    std::deque<std::string> steps_;
    std::deque<std::string> typed_;
    QTimer answerer_;
    QTimer timer_;
    bool started_ = false;
    bool yes_ = false;
    bool failed_ = false;
    Clock::time_point since_;
    std::size_t callsBefore_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scripted_program CALLS STEP...\n");
        return 2;
    }
    int qtArgc = 1;
    std::unique_ptr<DesktopRuntime> runtime = CreateDesktopRuntime(qtArgc, argv);
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    const Script script(argv[1], std::deque<std::string>(argv + 2, argv + argc));
    const int code = RunProgram(*runtime, *files);
    return script.Failed() ? 1 : code;
}
