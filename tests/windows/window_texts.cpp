// Prints what a window says: its caption, then the text of each of its
// visible controls, a line each. For the installer test, which reads what
// setup and the uninstaller say once their work has stopped.
#include <cstdio>
#include <windows.h>

namespace {

// Asked of the window itself: GetWindowText gives another program's edit
// box only the text it was made with.
void PrintText(HWND window) {
    char text[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &length);
    if (text[0] != '\0') {
        std::printf("%s\n", text);
    }
}

BOOL CALLBACK PrintVisibleControl(HWND control, LPARAM) {
    if (IsWindowVisible(control)) {
        PrintText(control);
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: window_texts CAPTION\n", stderr);
        return 2;
    }
    const HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        std::fprintf(stderr, "window_texts: no window has the caption %s\n", argv[1]);
        return 1;
    }
    PrintText(window);
    EnumChildWindows(window, PrintVisibleControl, 0);
    return 0;
}
