#include "platform/qt/single_window.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds AnswerWithin(1000);
constexpr std::string_view BroughtToFront = "at the front\n";
constexpr std::string_view OnAnotherDisplay = "on another display\n";
constexpr std::string_view AnotherCatalogue = "not this catalogue\n";

// An address in the abstract namespace: a name with no file behind it.
struct AbstractAddress {
    explicit AbstractAddress(const std::string& key) {
        address.sun_family = AF_UNIX;
        const std::size_t size = std::min(key.size(), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path + 1, key.data(), size); // sun_path[0] stays 0
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }

    sockaddr_un address{};
    socklen_t length = 0;
};

// Whether the process at the other end runs as the user running this one.
bool PeerIsThisUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Reads one line from the other end, giving it until the deadline.
std::string LineFrom(int socket) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + AnswerWithin;
    std::string line;
    while (line.empty() || line.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{socket, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char block[256];
        const ssize_t got = ready > 0 ? read(socket, block, sizeof block) : 0;
        if (got <= 0) {
            break;
        }
        line.append(block, static_cast<std::size_t>(got));
    }
    return line;
}

void Send(int socket, std::string_view text) {
    // An other end that gave up waiting is no reason to end this program.
    (void)!send(socket, text.data(), text.size(), MSG_NOSIGNAL);
}

} // namespace

SingleWindow::SingleWindow(std::string display, std::function<std::vector<std::string>()> keys,
                           std::function<bool()> bringToFront)
    : display_(std::move(display)), keys_(std::move(keys)), bringToFront_(std::move(bringToFront)) {
}

SingleWindow::~SingleWindow() {
    StopListening([](const std::string&) { return true; });
}

CatalogueClaim SingleWindow::Claim() {
    // A start that lost the race to listen asks the one that won.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::vector<std::string> keys = keys_();
        std::vector<std::string> free;
        bool unanswered = false;
        for (const std::string& key : keys) {
            CatalogueClaim answer = CatalogueClaim::Granted;
            switch (Ask(key, answer)) {
            case Holder::Answered:
                if (answer != CatalogueClaim::Unanswered) {
                    return answer;
                }
                unanswered = true;
                break;
            case Holder::None:
                free.push_back(key);
                break;
            case Holder::Elsewhere: // another user's, or a window's old file
                break;
            }
        }
        // With the catalogue's name free, a holder that does not answer on
        // its file's number holds another file that had that number before,
        // and has not yet moved on from it.
        const bool nameIsFree = !keys.empty() && !free.empty() && free.back() == keys.back();
        if (unanswered && !nameIsFree) {
            return CatalogueClaim::Unanswered;
        }
        if (Listen(free, true)) {
            granted_ = true;
            return CatalogueClaim::Granted;
        }
    }
    return CatalogueClaim::Unanswered;
}

void SingleWindow::FollowCatalogue() {
    if (!granted_) {
        return;
    }
    const std::vector<std::string> keys = keys_();
    StopListening([&](const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) == keys.end();
    });
    std::vector<std::string> added;
    for (const std::string& key : keys) {
        if (std::none_of(listeners_.begin(), listeners_.end(),
                         [&](const Listener& listener) { return listener.key == key; })) {
            added.push_back(key);
        }
    }
    Listen(added, false);
}

SingleWindow::Holder SingleWindow::Ask(const std::string& key, CatalogueClaim& answer) const {
    const AbstractAddress address(key);
    const int holder = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (holder < 0) {
        return Holder::None;
    }
    if (connect(holder, address.Get(), address.length) != 0) {
        close(holder);
        return Holder::None;
    }
    if (!PeerIsThisUser(holder)) {
        close(holder);
        return Holder::Elsewhere;
    }
    Send(holder, display_ + "\n");
    const std::string reply = LineFrom(holder);
    close(holder);
    if (reply == AnotherCatalogue) {
        return Holder::Elsewhere;
    }
    if (reply == BroughtToFront) {
        answer = CatalogueClaim::HandedOver;
    } else if (reply == OnAnotherDisplay) {
        answer = CatalogueClaim::OpenOnAnotherDisplay;
    } else {
        answer = CatalogueClaim::Unanswered;
    }
    return Holder::Answered;
}

bool SingleWindow::Listen(const std::vector<std::string>& keys, bool mustHaveAll) {
    std::vector<Listener> added;
    for (const std::string& key : keys) {
        const AbstractAddress address(key);
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener >= 0 && bind(listener, address.Get(), address.length) == 0 &&
            listen(listener, SOMAXCONN) == 0) {
            added.push_back({key, listener, nullptr});
            continue;
        }
        const int error = errno;
        if (listener >= 0) {
            close(listener);
        }
        if (error == EADDRINUSE && mustHaveAll) {
            for (const Listener& taken : added) {
                close(taken.socket);
            }
            return false;
        }
        // No guard to be had under this name: the window opens unguarded.
    }
    for (Listener& listener : added) {
        listener.laterStarts =
            std::make_unique<QSocketNotifier>(listener.socket, QSocketNotifier::Read);
        QObject::connect(listener.laterStarts.get(), &QSocketNotifier::activated,
                         [this, key = listener.key, socket = listener.socket] {
                             AnswerLaterStarts(key, socket);
                         });
        listeners_.push_back(std::move(listener));
    }
    return true;
}

void SingleWindow::AnswerLaterStarts(const std::string& key, int listener) {
    int later;
    while ((later = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        if (PeerIsThisUser(later)) { // another user's requests are not answered
            Answer(key, later);
        }
        close(later);
    }
}

void SingleWindow::Answer(const std::string& key, int later) {
    const std::string display = LineFrom(later);
    const std::vector<std::string> keys = keys_();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        Send(later, AnotherCatalogue); // a file this window showed once, not now
        return;
    }
    if (display != display_ + "\n") {
        Send(later, OnAnotherDisplay);
        return;
    }
    if (bringToFront_()) {
        Send(later, BroughtToFront);
    }
}

void SingleWindow::StopListening(const std::function<bool(const std::string&)>& which) {
    const auto stopped =
        std::remove_if(listeners_.begin(), listeners_.end(), [&](Listener& listener) {
            if (!which(listener.key)) {
                return false;
            }
            listener.laterStarts.reset();
            close(listener.socket);
            return true;
        });
    listeners_.erase(stopped, listeners_.end());
}
