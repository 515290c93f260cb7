#pragma once

#include "platform/shared/single_window_guard.h"

#include <functional>
#include <list>
#include <string>
#include <windows.h>

// One window per catalogue on Windows, carried by named mutexes in the
// session's namespace: for each name of the catalogue (its file, its
// file's name) the first start makes a mutex of that name, and a
// message-only window captioned with the name answers a message that asks
// it to bring its window to the front. The system drops them with the
// process, so a crash leaves nothing behind.
//
// Anyone in the session may make those names, so a start trusts only the
// names and windows of its own user's: another user who takes them first
// stops no start, which opens its window unguarded, and another user's
// windows are never asked.
class SingleWindow : private CatalogueNames {
public:
    // key: the name of the catalogue; fileKey: the name of its file as it
    // is now, empty while there is none; bringToFront is called in the
    // first start, for each later one, from its message loop, and tells
    // whether there was a window to bring.
    SingleWindow(std::string key, std::function<std::string()> fileKey,
                 std::function<bool()> bringToFront);
    ~SingleWindow() override;
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    CatalogueClaim Claim() { return guard_.Claim(); }
    void FollowCatalogue() { guard_.FollowCatalogue(); }

private:
    struct Held {
        SingleWindow* owner;
        std::string key;
        HANDLE mutex = nullptr;
        HWND answerer = nullptr; // message-only: it answers the later starts
    };

    Hold TryToHold(const std::string& key) override;
    void LetGo(const std::string& key) override;
    std::optional<HolderReply> AskHolder(const std::string& key) override;

    static LRESULT CALLBACK AnswererProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam);
    static void Release(Held& held);

    UINT askMessage_;
    std::list<Held> held_; // where each answerer finds its name
    SingleWindowGuard guard_;
};
