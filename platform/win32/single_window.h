#pragma once

#include "platform/desktop_runtime.h"

#include <functional>
#include <string>
#include <windows.h>

// One window per catalogue on Windows: a named mutex in the session's
// namespace, named after the catalogue's name, tells that a start holds the
// catalogue, and a hidden window of the holder answers a window message
// registered under the same name, which asks the holder to bring its window
// to the front. The same file reached by another name (a hard link from
// another folder) is found by a mark named after the file itself, which
// holds that name; a save puts a new file in place, and the mark follows
// it. The system drops them all with the process, so a crash leaves nothing
// behind.
//
// Anyone in the session may make those names, so a start trusts only the
// names and windows of its own user's: another user who takes them first
// stops no start, which opens its window unguarded.
class SingleWindow {
public:
    // key: the name of the catalogue; fileKey: the name of its file as it
    // is now, empty while there is none; bringToFront is called in the
    // first start, for each later one, from its message loop, and tells
    // whether there was a window to bring.
    SingleWindow(std::string key, std::function<std::string()> fileKey,
                 std::function<bool()> bringToFront);
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    CatalogueClaim Claim();

    // Marks the file the catalogue has now, and no longer the one it had;
    // for after a save, once a claim was granted.
    void FollowCatalogue();

private:
    // The hidden window that answers later starts; false when it could not
    // be made.
    bool MakeAnswerer();
    static LRESULT CALLBACK AnswererProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam);

    std::string key_;
    std::function<std::string()> fileKey_;
    std::function<bool()> bringToFront_;
    UINT activationMessage_;
    HANDLE mutex_ = nullptr;
    HWND answerer_ = nullptr; // hidden: it answers the later starts
    std::string markedFileKey_;
    HANDLE fileMark_ = nullptr;
};
