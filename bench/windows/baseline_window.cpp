// The floor for Tarnwell's start-up on Windows: the same window with the same
// controls, sizes and picture, and the names of "ziplog.ini" in its list,
// made the shortest way the Win32 API allows, with nothing else. Like
// Tarnwell's, it is owned by a hidden window, which keeps it out of the task
// bar: under Wine a second top-level window is an X window of its own.
#include <fstream>
#include <string>
#include <windows.h>

#include <commctrl.h>

namespace {

HWND Control(HWND parent, const char* windowClass, const char* caption, DWORD style, int x, int y,
             int width, int height, DWORD extendedStyle = 0) {
    HWND control =
        CreateWindowExA(extendedStyle, windowClass, caption, WS_CHILD | WS_VISIBLE | style, x, y,
                        width, height, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    // A control starts out in the system font until it is sent another. FALSE asks for no redraw,
    // as the parent is not shown yet; a stock font need not be deleted.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return control;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing the window reaches DefWindowProcA, which destroys it; the quit message posted here
    // then makes GetMessageA return 0 and ends the loop in WinMain.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const INITCOMMONCONTROLSEX standardControls{sizeof standardControls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&standardControls);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon =
        static_cast<HICON>(LoadImageA(instance, "TARNWELL", IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour is passed as its index plus one, so that index 0 is not taken for a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "BaselineWindow";
    RegisterClassExA(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 418, 464};
    // Grows the 418 by 464 client area by caption and borders. Left and top turn negative, so the
    // window's size is the difference of the edges, not right and bottom alone.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    HWND owner =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, "BaselineWindow", "Tarnwell By Quorrin",
                                  style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                  frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    Control(window, "BUTTON", "Add...", WS_TABSTOP, 8, 8, 65, 25);
    Control(window, "BUTTON", "Delete...", WS_TABSTOP, 80, 8, 73, 25);
    Control(window, "BUTTON", "Edit...", WS_TABSTOP, 160, 8, 81, 25);
    // Without LBS_SORT the rows keep the order of the file. Without LBS_NOINTEGRALHEIGHT the box
    // may end up lower than 355, cut to whole rows.
    HWND list = Control(window, "LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 8, 40, 401,
                        355, WS_EX_CLIENTEDGE);
    // Created after the list, so Tab reaches it last although it stands in the top row.
    Control(window, "BUTTON", "Close", WS_TABSTOP, 248, 8, 81, 25);
    HWND banner = Control(window, "STATIC", "", SS_BITMAP, 24, 400, 372, 64, WS_EX_CLIENTEDGE);
    SendMessageA(
        banner, STM_SETIMAGE, IMAGE_BITMAP,
        reinterpret_cast<LPARAM>(LoadImageA(instance, "BANNER_BMP", IMAGE_BITMAP, 0, 0, 0)));

    std::ifstream log("ziplog.ini", std::ios::binary);
    std::string line;
    std::getline(log, line); // the archive program
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (bool name = true; std::getline(log, line); name = !name) {
        if (name) {
            // Binary mode leaves the carriage return of a CRLF line end in the string, where it
            // would become part of the row.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);

    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab and other dialog keys are handled inside this call; a message it has processed must
        // not be dispatched again.
        if (!IsDialogMessageA(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return 0;
}
