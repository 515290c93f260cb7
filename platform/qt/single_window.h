#pragma once

#include "platform/desktop_runtime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// One window per catalogue on Linux: the first start listens on local
// sockets in the abstract namespace, one for each name of the catalogue; a
// later start connects and tells its display, and is answered once the first
// window is at the front, or told that it is on another display. The kernel
// removes the names with the process, so a crash leaves nothing behind, and
// nothing is written beside the catalogue. A save puts a new file in place
// of the old, so the window follows the catalogue to its new file, and never
// answers for a file it no longer shows.
//
// Anyone may bind or connect to an abstract name, so each side asks the
// kernel who the other is: a start ignores a name another user holds (and
// opens its window), and a window ignores another user's requests.
class SingleWindow {
public:
    // display tells the display this program shows its window on; keys
    // gives the names of the catalogue as it is now, most certain first,
    // the last being the one of its file's name;
    // bringToFront is called in the first start, for each later one of the
    // same user on the same display, and tells whether there was a window
    // to bring.
    SingleWindow(std::string display, std::function<std::vector<std::string>()> keys,
                 std::function<bool()> bringToFront);
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    CatalogueClaim Claim();

    // Listens under the names the catalogue has now, and no longer under
    // those it had; for after a save, once a claim was granted.
    void FollowCatalogue();

private:
    enum class Holder { None, Elsewhere, Answered };
    struct Listener {
        std::string key;
        int socket = -1;
        std::unique_ptr<QSocketNotifier> laterStarts;
    };

    // Asks the start that holds the key, if this user's, for its window.
    Holder Ask(const std::string& key, CatalogueClaim& answer) const;
    // Listens on each key; false when one was taken meanwhile (or, when
    // mustHaveAll is false, is taken: that one is left to its holder).
    bool Listen(const std::vector<std::string>& keys, bool mustHaveAll);
    void AnswerLaterStarts(const std::string& key, int listener);
    void Answer(const std::string& key, int later);
    void StopListening(const std::function<bool(const std::string&)>& which);

    std::string display_;
    std::function<std::vector<std::string>()> keys_;
    std::function<bool()> bringToFront_;
    std::vector<Listener> listeners_;
    bool granted_ = false;
};
