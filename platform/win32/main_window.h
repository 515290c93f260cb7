#pragma once

#include "platform/event_table.h"
#include "platform/win32/banner_link.h"
#include "platform/win32/file_drop.h"
#include "platform/window_description.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

struct AccessibleTree;

// The program's one window on Win32, built from its description. It owns
// its controls and turns the messages that the event table names into
// handler calls.
class MainWindow {
public:
    // Posted when the watched catalogue changed (FileWatch).
    static constexpr UINT FileChangeMessage = WM_APP + 2;
    // The window's class, by which tools find the window.
    static constexpr const wchar_t* ClassName = L"TarnwellMainWindow";

    // Builds the window and its controls; WhyNot tells what the system would
    // not make of them, if anything.
    MainWindow(const WindowDescription& window, const EventTable& events);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Empty when the window, its controls and pictures were all made.
    const std::string& WhyNot() const { return whyNot_; }
    HWND Handle() const { return window_; }
    HWND List() const { return list_; }

    void Fire(const std::string& control, WindowEvent event) const;
    void ShowListRows(const std::vector<std::string>& rows);
    void Show();
    // Delivers messages until the window is gone; returns the exit code,
    // which is not 0 when the messages could not be read.
    int RunMessageLoop();
    void Close();
    // The window, or the prompt or message box open over it.
    void BringToFront();
    const std::vector<std::string>& DroppedFiles() const { return fileDrop_.Files(); }
    // The running handler started a program, whose window is yet to come:
    // told once, to the first box or prompt it opens (TakeProgramStarted).
    void NoteProgramStarted() { programStarted_ = true; }
    bool TakeProgramStarted() { return std::exchange(programStarted_, false); }

private:
    struct Control {
        std::string name;
        ControlKind kind;
        TwipsRect bounds;
        HWND handle;
        WNDPROC originalProcedure;
        MainWindow* window;                 // whose handlers its messages reach
        std::unique_ptr<BannerLink> banner; // for a picture box: the link it is
    };

    // Each says what could not be made, or nothing when all was.
    std::string Build(const WindowDescription& window);
    // Made at its place at dpi; the layout gives it its font.
    std::string AddControl(const ControlDescription& description, int id, UINT dpi);
    void LayOut(UINT dpi);
    const Control* ControlWithId(int id) const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int notification);
    // A screen reader's default action on the control at this index in tab
    // order, on a row (from 1) or on the control itself (0).
    void OnAccessibleAction(int index, int row);
    // The answer to WM_GETOBJECT for the window (-1) or the control at this
    // index in tab order.
    LRESULT AccessibleObject(int control, WPARAM wParam, LPARAM lParam);
    bool PressesNothing(const MSG& message) const;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT ButtonProcedure(const Control& control, UINT message, WPARAM wParam,
                                   LPARAM lParam);
    static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                             LPARAM lParam);

    std::string name_;
    EventTable events_;
    std::string whyNot_;
    HWND owner_ = nullptr; // hidden: an owned window gets no task-bar button
    HWND window_ = nullptr;
    bool shown_ = false;
    mutable bool programStarted_ = false; // by the running handler
    HWND focusWhenLeft_ = nullptr;        // the control that had the focus when the window was left
    HWND list_ = nullptr;
    std::vector<std::string> shownRows_; // as the list shows them
    FileDrop fileDrop_;
    HFONT font_ = nullptr;
    HICON icon_ = nullptr;
    int clientWidthTwips_ = 0;
    int clientHeightTwips_ = 0;
    SIZE frame_{};                                   // the window's size, frame and all, at its DPI
    std::vector<std::unique_ptr<Control>> controls_; // in tab order
    std::shared_ptr<const AccessibleTree> accessible_; // what screen readers read
    bool comSetUp_ = false;
};
