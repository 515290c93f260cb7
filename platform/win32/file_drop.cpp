#include "platform/win32/file_drop.h"

#include "platform/win32/wide_path.h"

#include <shellapi.h>

void FileDrop::Accept(HWND window) {
    DragAcceptFiles(window, TRUE);
}

void FileDrop::Take(HWND window, HDROP drop, const std::function<void()>& handle) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::wstring path(DragQueryFileW(drop, index, nullptr, 0), L'\0');
        DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size() + 1));
        files.push_back(Bytes(path)); // every character kept, as if typed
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
