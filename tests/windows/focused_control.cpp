// Prints the window class and the text of the control that has the keyboard
// focus in the foreground window, as "class|text", for the scripts whose keys
// must wait until the focus is where they mean it to be.
#include <cstdio>
#include <windows.h>

int main() {
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    const DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (thread == 0 || !GetGUIThreadInfo(thread, &input) || input.hwndFocus == nullptr) {
        std::printf("|\n");
        return 1;
    }
    char className[64] = {};
    char text[256] = {};
    GetClassNameA(input.hwndFocus, className, sizeof className);
    GetWindowTextA(input.hwndFocus, text, sizeof text);
    std::printf("%s|%s\n", className, text);
    return 0;
}
