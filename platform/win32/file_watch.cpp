/*
 * A thread waits on the folder's change notices and on a stop event, and posts the message once
 * the notices have paused. A change to any file in the folder counts, not just the named one.
 */
#include "platform/win32/file_watch.h"

#include "platform/desktop_runtime.h"
#include "platform/win32/wide_path.h"

FileWatch::FileWatch(const std::string& name, HWND window, UINT message)
    : notices_(FindFirstChangeNotificationW(
          FolderOfFullPath(FullPath(WidePath(name))).c_str(), FALSE,
          FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Without notices (a folder that gives none), activation and each
    // change still look again.
    if (notices_ != INVALID_HANDLE_VALUE && stop_ != nullptr) {
        watcher_ = std::thread([this, window, message] { Watch(window, message); });
    }
}

FileWatch::~FileWatch() {
    if (stop_ != nullptr) {
        SetEvent(stop_);
    }
    // Joined before the handles are closed, as Watch still waits on both.
    if (watcher_.joinable()) {
        watcher_.join();
    }
    if (notices_ != INVALID_HANDLE_VALUE) {
        FindCloseChangeNotification(notices_);
    }
    if (stop_ != nullptr) {
        CloseHandle(stop_);
    }
}

void FileWatch::Watch(HWND window, UINT message) const {
    // The stop event comes first: when both are signalled the wait reports the lower index, so
    // notices cannot hold up the end.
    const HANDLE waits[] = {stop_, notices_};
    bool changed = false;
    for (;;) {
        // Each notice starts the settling time anew; with no change pending the wait has no limit,
        // so a timeout means a change to post.
        const DWORD woken = WaitForMultipleObjects(
            2, waits, FALSE, changed ? FileChangeSettleMilliseconds : INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) {
            changed = true;
            if (!FindNextChangeNotification(notices_)) {
                return;
            }
        } else if (woken == WAIT_TIMEOUT) {
            changed = false;
            PostMessageW(window, message, 0, 0);
        } else {
            return; // stopped, or the wait itself failed
        }
    }
}
