#pragma once

#include <string>
#include <thread>
#include <windows.h>

// Posts a message to a window after each change of one file, as the folder's
// change notices tell it: its name (a replacement by a rename), its size and
// its time of writing. A burst of notices is posted once, a moment after the
// last. The watch ends with the object.
class FileWatch {
public:
    FileWatch(const std::string& name, HWND window, UINT message);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    void Watch(HWND window, UINT message) const;

    HANDLE notices_;
    HANDLE stop_;
    std::thread watcher_;
};
