#pragma once

#include "platform/event_table.h"
#include "platform/window_description.h"

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

// The program's one window on Win32, built from its description. It owns
// its controls and turns the messages that the event table names into
// handler calls.
class Win32MainWindow {
public:
    static constexpr const char* ClassName = "TarnwellMainWindow";

    // A later start on the same catalogue sends activationMessage (none when
    // 0); the window answers it by coming to the front.
    Win32MainWindow(const WindowDescription& window, const EventTable& events,
                    UINT activationMessage);
    ~Win32MainWindow();
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    HWND Handle() const { return window_; }
    HWND List() const { return list_; }

    void Fire(const std::string& control, WindowEvent event) const;
    void Show();
    // Delivers messages until the window is gone; returns the exit code.
    int RunMessageLoop();
    void Close();

private:
    struct Control {
        std::string name;
        ControlKind kind;
        HWND handle;
        WNDPROC originalProcedure;
    };

    void AddControl(const ControlDescription& description, int id);
    const Control* ControlWithId(int id) const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int notification);
    // The window, or the prompt or message box open over it.
    void BringToFront();

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                             LPARAM lParam);

    std::string name_;
    EventTable events_;
    UINT activationMessage_;
    HWND owner_ = nullptr; // hidden: an owned window gets no task-bar button
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HFONT font_ = nullptr;
    HICON icon_ = nullptr;
    std::vector<HBITMAP> bitmaps_;
    std::vector<std::unique_ptr<Control>> controls_; // in tab order
};
