// A Delete in the real window under the real runtime (the row removed, the
// list shown and drawn, the file saved), at 1000 entries and at 6: the goal
// is at most 1.5 times as long for 1000. Each round is a window of its own,
// freshly loaded, whose middle row is deleted once. Beside it, the same
// Delete in a bare list box: the floor the platform sets. At 30 entries the
// list has a scroll bar, as at 1000, and at 6 it has none: drawing it again
// is most of what a Delete costs under Wine.
// Usage: refresh_benchmark ROUNDS, in a folder of its own.
#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/file_system.h"
#include "platform/win32/main_window.h"
#include "platform/win32/win32_desktop_runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// What the timer, which takes no context, works on.
struct Round {
    Form1* form;
    DesktopRuntime* runtime;
    int row; // to delete
    double milliseconds = 0;
};
Round* measuring = nullptr;

// Once the window is shown and idle: select the row, then time the Delete
// until the window is drawn again.
void CALLBACK DeleteOnceShown(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND window = FindWindowW(MainWindow::ClassName, nullptr);
    HWND list = FindWindowExA(window, nullptr, "ListBox", nullptr);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(measuring->row), 0);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const Clock::time_point start = Clock::now();
    measuring->form->Command2_Click();
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    measuring->milliseconds = Milliseconds(start, Clock::now());
    measuring->runtime->EndProgram();
}

double DeleteInTarnwell(int entries) {
    std::ofstream log("ziplog.ini", std::ios::binary | std::ios::trunc);
    log << "c:\\progra~1\\winzip\\winzip32.exe\r\n";
    for (int entry = 0; entry < entries; ++entry) {
        log << "Archive number " << entry << "\r\nc:\\archives\\2026\\archive-" << entry
            << ".zip\r\n";
    }
    log.close();
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    Win32DesktopRuntime runtime;
    Form1 form(runtime, *files);
    Round round{&form, &runtime, entries / 2};
    measuring = &round;
    EventTable events = form.Events();
    events.push_back(
        {Form1Names::Form1, WindowEvent::Load, [] { SetTimer(nullptr, 0, 0, DeleteOnceShown); }});
    runtime.Run(Form1Window(), events);
    return round.milliseconds;
}

// Hands the messages waiting for this thread to their windows, as a message
// loop would: a window left without them stops answering the display.
void DeliverWaitingMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The same row removed from a bare list box of the same size, and drawn;
// one window serves every round.
double DeleteInABareList(int entries) {
    static HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                         430, 500, nullptr, nullptr, nullptr, nullptr);
    static HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                                       WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 8,
                                       40, 401, 355, window, nullptr, nullptr, nullptr);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0); // filled quickly; only the Delete is timed
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int entry = 0; entry < entries; ++entry) {
        const std::string name = "Archive number " + std::to_string(entry);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(window);
    DeliverWaitingMessages();
    const Clock::time_point start = Clock::now();
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(entries / 2), 0);
    UpdateWindow(list);
    const double milliseconds = Milliseconds(start, Clock::now());
    DeliverWaitingMessages();
    return milliseconds;
}

double Median(const std::function<double(int)>& measure, int entries, int rounds) {
    std::vector<double> values;
    values.reserve(rounds);
    for (int round = 0; round < rounds; ++round) {
        values.push_back(measure(entries));
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const auto report = [rounds](const char* what, const std::function<double(int)>& measure) {
        const double few = Median(measure, 6, rounds);
        const double scrolled = Median(measure, 30, rounds);
        const double many = Median(measure, 1000, rounds);
        std::printf("%-20s at 6 entries %5.2f ms, at 30 %5.2f ms, at 1000 %5.2f ms: "
                    "1000 against 6 %.2fx, against 30 %.2fx\n",
                    what, few, scrolled, many, many / few, many / scrolled);
    };
    report("a bare list box:", DeleteInABareList);
    report("a Delete in Tarnwell:", DeleteInTarnwell);
    std::printf("(medians of %d; the goal is 1000 against 6 at most 1.50x)\n", rounds);
}
