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
// nothing is written beside the catalogue.
//
// Anyone may bind or connect to an abstract name, so each side asks the
// kernel who the other is: a start ignores a name another user holds (and
// opens its window), and a window ignores another user's requests.
class SingleWindow {
public:
    // display tells the display this program shows its window on;
    // bringToFront is called in the first start, for each later one of the
    // same user on the same display.
    SingleWindow(std::string display, std::function<void()> bringToFront);
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    // keys: the names of one catalogue, most certain first.
    CatalogueClaim Claim(const std::vector<std::string>& keys);

private:
    enum class Holder { None, Stranger, Answered };
    // Asks the start that holds the key, if this user's, for its window.
    Holder Ask(const std::string& key, CatalogueClaim& answer) const;
    // Listens on every key; false when a key was taken meanwhile.
    bool Listen(const std::vector<std::string>& keys);
    void AnswerLaterStarts(int listener);
    void Answer(int later);
    void StopListening();

    std::string display_;
    std::function<void()> bringToFront_;
    std::vector<int> listeners_;
    std::vector<std::unique_ptr<QSocketNotifier>> laterStarts_;
};
