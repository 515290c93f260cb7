#include "platform/qt/qt_desktop_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt aborts with a long hint when it finds no display; say it in one line.
void RequireDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) {
            return;
        }
    }
    if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
        return;
    }
    std::fputs("tarnwell: no display to show the window on (DISPLAY is not set)\n", stderr);
    std::exit(1);
}

} // namespace

std::unique_ptr<DesktopRuntime> CreateDesktopRuntime(int& argc, char** argv) {
    RequireDisplay(argc, argv);
    return std::make_unique<QtDesktopRuntime>(argc, argv);
}
