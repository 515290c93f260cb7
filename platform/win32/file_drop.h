#pragma once

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

// Files dropped on the window from Explorer, which a window takes once it
// has said it does (Accept); each drop reaches its handler only while the
// window takes input, so never while a prompt or a box is open over it.
class FileDrop {
public:
    static void Accept(HWND window);

    // A WM_DROPFILES of the window: runs handle while Files() names the
    // files, in the order they came. The drop is done with either way.
    void Take(HWND window, HDROP drop, const std::function<void()>& handle);
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::vector<std::string> files_;
};
