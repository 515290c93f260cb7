#pragma once

#include "platform/qt/guard_folder.h"
#include "platform/shared/single_window_guard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// One window per catalogue on Linux, carried through the guard folder of
// this user's, which no one else can enter: for each name of the catalogue
// the first start holds a lock file (the kernel drops the lock with the
// process, however it ends) and listens on a local socket beside it; a
// later start that finds the lock held connects and tells its display, and
// is answered once the first window is at the front, or told that it is on
// another display. A socket file left by a start that crashed is replaced
// by the next holder of the lock, so it stops nothing.
class SingleWindow : private CatalogueNames {
public:
    // display tells the display this program shows its window on; keys
    // and bringToFront as SingleWindowGuard takes them.
    SingleWindow(std::string display, std::function<std::vector<std::string>()> keys,
                 std::function<bool()> bringToFront);
    ~SingleWindow() override;
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    CatalogueClaim Claim() { return guard_.Claim(); }
    void FollowCatalogue() { guard_.FollowCatalogue(); }

private:
    struct Listener {
        std::string key;
        int lock = -1;
        int socket = -1;
        std::unique_ptr<QSocketNotifier> laterStarts;
    };

    Hold TryToHold(const std::string& key) override;
    void LetGo(const std::string& key) override;
    std::optional<HolderReply> AskHolder(const std::string& key) override;

    // Answers the later starts waiting, a few at a time, so that no number
    // of them keeps the window from its other events.
    void AnswerLaterStarts(const std::string& key, int listener);
    void Answer(const std::string& key, int later);
    void Close(Listener& listener);

    std::string display_;
    std::unique_ptr<GuardFolder> folder_;
    std::vector<Listener> listeners_;
    SingleWindowGuard guard_;
};
