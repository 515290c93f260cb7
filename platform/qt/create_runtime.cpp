#include "platform/qt/qt_desktop_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Whether Qt starts on X11: unless another platform is named, it does, on a
// Wayland desktop too (through XWayland), since there is no Wayland platform
// for it to start on.
bool OnX11() {
    if (!Set("QT_QPA_PLATFORM")) {
        return true;
    }
    const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
    return platform.starts_with("xcb") || platform.starts_with("wayland");
}

[[noreturn]] void NoDisplay(const std::string& why) {
    std::fprintf(stderr, "tarnwell: %s\n", why.c_str());
    std::exit(1);
}

// Qt aborts with a long hint and a core dump when the X display cannot be
// opened; say it in one line, naming the display.
void RequireDisplay() {
    if (!OnX11()) {
        return;
    }
    if (!Set("DISPLAY")) {
        NoDisplay(Set("WAYLAND_DISPLAY")
                      ? "no X display to show the window on (DISPLAY is not set; on Wayland, "
                        "Tarnwell runs through XWayland)"
                      : "no display to show the window on (DISPLAY is not set)");
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opened) {
        NoDisplay(std::string("cannot open the display '") + std::getenv("DISPLAY") + "'");
    }
}

} // namespace

std::unique_ptr<DesktopRuntime> CreateDesktopRuntime(int& argc, char** argv) {
    RequireDisplay();
    return std::make_unique<QtDesktopRuntime>(argc, argv);
}

void ShowStartText(const std::string&, const std::string& text, bool isFault) {
    std::fputs(text.c_str(), isFault ? stderr : stdout);
}
