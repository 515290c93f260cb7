#include "platform/win32/file_drop.h"

#include "platform/win32/on_first_use.h"
#include "platform/win32/wide_path.h"

// What DragAcceptFiles does, without loading the shell before anything is
// dropped.
void FileDrop::Accept(HWND window) {
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
}

void FileDrop::Take(HWND window, HDROP drop, const std::function<void()>& handle) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileOnFirstUse(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::wstring path(DragQueryFileOnFirstUse(drop, index, nullptr, 0), L'\0');
        DragQueryFileOnFirstUse(drop, index, path.data(), static_cast<UINT>(path.size() + 1));
        files.push_back(Bytes(path)); // every character kept, as if typed
    }
    DragFinishOnFirstUse(drop);
    // A prompt or a box over the window disables it; its own message loop
    // still hands the window a drop made meanwhile.
    if (files.empty() || !IsWindowEnabled(window)) {
        return;
    }
    files_ = std::move(files);
    handle();
    files_.clear();
}
