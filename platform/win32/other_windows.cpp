#include "platform/win32/other_windows.h"

#include "platform/shared/other_catalogues.h"
#include "platform/win32/wide_path.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

namespace {

struct Search {
    HWND own;
    const wchar_t* windowClass;
    std::vector<ScreenRect> frames; // the front one first, as the system lists them
};

BOOL CALLBACK TakeWindowOfClass(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    wchar_t name[64] = {};
    RECT frame{};
    if (window != search.own && IsWindowVisible(window) &&
        GetClassNameW(window, name, static_cast<int>(std::size(name))) > 0 &&
        std::wcscmp(name, search.windowClass) == 0 && GetWindowRect(window, &frame)) {
        search.frames.push_back(
            {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top});
    }
    return TRUE;
}

} // namespace

void PlaceBesideOtherWindows(HWND window, const wchar_t* windowClass) {
    Search search{window, windowClass, {}};
    EnumWindows(TakeWindowOfClass, reinterpret_cast<LPARAM>(&search));
    std::reverse(search.frames.begin(), search.frames.end()); // the front one last
    RECT own{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (search.frames.empty() || !GetWindowRect(window, &own) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    const RECT& work = monitor.rcWork;
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFIXEDFRAME);
    const std::optional<ScreenRect> frame =
        CascadedFrame(search.frames, own.right - own.left, own.bottom - own.top,
                      {work.left, work.top, work.right - work.left, work.bottom - work.top}, step);
    if (frame) {
        SetWindowPos(window, nullptr, frame->left, frame->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

std::string CatalogueFolder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return Bytes(folder);
}
