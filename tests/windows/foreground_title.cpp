// Prints the caption of the window that Windows holds in the foreground, for
// the scripts that check which window a start brought to the front.
#include <cstdio>
#include <windows.h>

int main() {
    char caption[256] = {};
    GetWindowTextA(GetForegroundWindow(), caption, sizeof caption);
    std::printf("%s\n", caption);
    return 0;
}
