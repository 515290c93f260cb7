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

// Reads the holder's answer, giving it until the deadline.
std::string AnswerOf(int holder) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + AnswerWithin;
    std::string answer;
    while (answer.size() < BroughtToFront.size()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{holder, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char block[64];
        const ssize_t got = ready > 0 ? read(holder, block, sizeof block) : 0;
        if (got <= 0) {
            break;
        }
        answer.append(block, static_cast<std::size_t>(got));
    }
    return answer;
}

} // namespace

SingleWindow::SingleWindow(std::function<void()> bringToFront)
    : bringToFront_(std::move(bringToFront)) {}

SingleWindow::~SingleWindow() {
    laterStarts_.reset();
    if (listener_ >= 0) {
        close(listener_);
    }
}

CatalogueClaim SingleWindow::Claim(const std::string& key) {
    const AbstractAddress address(key);
    // A start that lost the race to listen asks the one that won.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int holder = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (holder >= 0 && connect(holder, address.Get(), address.length) == 0) {
            const bool answered = AnswerOf(holder) == BroughtToFront;
            close(holder);
            return answered ? CatalogueClaim::HandedOver : CatalogueClaim::Unanswered;
        }
        if (holder >= 0) {
            close(holder);
        }
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener_ >= 0 && bind(listener_, address.Get(), address.length) == 0 &&
            listen(listener_, SOMAXCONN) == 0) {
            AnswerLaterStarts();
            return CatalogueClaim::Granted;
        }
        const int error = errno;
        if (listener_ >= 0) {
            close(listener_);
            listener_ = -1;
        }
        if (error != EADDRINUSE) {
            return CatalogueClaim::Granted; // no guard to be had: open as before
        }
    }
    return CatalogueClaim::Unanswered;
}

void SingleWindow::AnswerLaterStarts() {
    laterStarts_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(laterStarts_.get(), &QSocketNotifier::activated, [this] {
        int later;
        while ((later = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
            bringToFront_();
            // A later start that gave up waiting is no reason to end this one.
            (void)!send(later, BroughtToFront.data(), BroughtToFront.size(), MSG_NOSIGNAL);
            close(later);
        }
    });
}
