#include "platform/win32/file_drop.h"

#include <shellapi.h>

void FileDrop::Accept(HWND window) {
    DragAcceptFiles(window, TRUE);
}

void FileDrop::Take(HWND window, HDROP drop, const std::function<void()>& handle) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::string path(DragQueryFileA(drop, index, nullptr, 0), '\0');
        DragQueryFileA(drop, index, path.data(), static_cast<UINT>(path.size() + 1));
        files.push_back(path);
    }
    DragFinish(drop);
    // A prompt or a box over the window disables it; its own message loop
    // still hands the window a drop made meanwhile.
    if (files.empty() || !IsWindowEnabled(window)) {
        return;
    }
    files_ = std::move(files);
    handle();
    files_.clear();
}
