#include "platform/qt/single_window.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many later starts the window answers before its other events have
// their turn.
constexpr int LaterStartsPerTurn = 4;

constexpr std::string_view BroughtToFront = "at the front\n";
constexpr std::string_view OnAnotherDisplay = "on another display\n";
constexpr std::string_view NotThisCatalogue = "not this catalogue\n";

// Reads one line from the other end, giving it until the deadline.
std::string LineFrom(int socket) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + SingleWindowGuard::AnswerWithin;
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

// The lock file of this name in the folder, locked by this process; -1 when
// another process holds it (errno EWOULDBLOCK) or it cannot be had.
int LockedFile(int folder, const std::string& name) {
    for (;;) {
        const int lock =
            openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) {
            return -1;
        }
        if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(lock);
            errno = error;
            return -1;
        }
        // A holder that ended removes its lock file: one locked after that
        // has no name any more, and the name may be another's lock file.
        struct stat locked {};
        struct stat named {};
        if (fstat(lock, &locked) != 0) {
            close(lock);
            return -1;
        }
        const bool hasName = fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
        if (hasName && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            return lock;
        }
        const int error = errno;
        close(lock);
        if (!hasName && error != ENOENT) {
            return -1;
        }
    }
}

} // namespace

SingleWindow::SingleWindow(std::string display, std::function<std::vector<std::string>()> keys,
                           std::function<bool()> bringToFront)
    : display_(std::move(display)), folder_(GuardFolder::Open()),
      guard_(*this, std::move(keys), std::move(bringToFront)) {
    if (folder_ == nullptr) {
        std::fputs("Tarnwell: no private folder of yours was found for the one-window guard "
                   "(neither $XDG_RUNTIME_DIR nor ~/.cache), so this window is not guarded: a "
                   "second start opens a second window.\n",
                   stderr);
    }
}

SingleWindow::~SingleWindow() {
    for (Listener& listener : listeners_) {
        Close(listener);
    }
}

CatalogueNames::Hold SingleWindow::TryToHold(const std::string& key) {
    if (folder_ == nullptr) {
        return Hold::NoGuard;
    }
    const int lock = LockedFile(folder_->Descriptor(), folder_->LockName(key));
    if (lock < 0) {
        return errno == EWOULDBLOCK ? Hold::HeldByThisUser : Hold::NoGuard;
    }
    const std::string socketName = folder_->SocketName(key);
    unlinkat(folder_->Descriptor(), socketName.c_str(), 0); // left by a holder that crashed
    const GuardFolder::Address address = folder_->AddressOf(socketName);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0 || bind(listener, address.Get(), address.length) != 0 ||
        listen(listener, SOMAXCONN) != 0) {
        if (listener >= 0) {
            close(listener);
        }
        close(lock);
        return Hold::NoGuard;
    }
    Listener held{key, lock, listener,
                  std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read)};
    QObject::connect(held.laterStarts.get(), &QSocketNotifier::activated,
                     [this, key, listener] { AnswerLaterStarts(key, listener); });
    listeners_.push_back(std::move(held));
    return Hold::Held;
}

void SingleWindow::LetGo(const std::string& key) {
    const auto held = std::find_if(listeners_.begin(), listeners_.end(),
                                   [&](const Listener& listener) { return listener.key == key; });
    if (held != listeners_.end()) {
        Close(*held);
        listeners_.erase(held);
    }
}

std::optional<HolderReply> SingleWindow::AskHolder(const std::string& key) {
    const GuardFolder::Address address = folder_->AddressOf(folder_->SocketName(key));
    // Not blocking: a holder too busy to take it is asked again.
    const int holder = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (holder < 0) {
        return HolderReply::NoWindow;
    }
    if (connect(holder, address.Get(), address.length) != 0) {
        close(holder);
        return std::nullopt;
    }
    Send(holder, display_ + "\n");
    const std::string reply = LineFrom(holder);
    close(holder);
    if (reply == BroughtToFront) {
        return HolderReply::BroughtToFront;
    }
    if (reply == OnAnotherDisplay) {
        return HolderReply::OnAnotherDisplay;
    }
    return reply == NotThisCatalogue ? HolderReply::NotThisCatalogue : HolderReply::NoWindow;
}

void SingleWindow::AnswerLaterStarts(const std::string& key, int listener) {
    for (int answered = 0; answered < LaterStartsPerTurn; ++answered) {
        const int later = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (later < 0) {
            return;
        }
        Answer(key, later);
        close(later);
    }
}

void SingleWindow::Answer(const std::string& key, int later) {
    const bool sameDisplay = LineFrom(later) == display_ + "\n";
    switch (guard_.ReplyTo(key, sameDisplay)) {
    case HolderReply::BroughtToFront:
        Send(later, BroughtToFront);
        break;
    case HolderReply::OnAnotherDisplay:
        Send(later, OnAnotherDisplay);
        break;
    case HolderReply::NotThisCatalogue:
        Send(later, NotThisCatalogue);
        break;
    case HolderReply::NoWindow: // told by saying nothing
        break;
    }
}

// The socket file goes first, while the lock is still held: no later
// holder's socket is ever removed.
void SingleWindow::Close(Listener& listener) {
    listener.laterStarts.reset();
    unlinkat(folder_->Descriptor(), folder_->SocketName(listener.key).c_str(), 0);
    close(listener.socket);
    unlinkat(folder_->Descriptor(), folder_->LockName(listener.key).c_str(), 0);
    close(listener.lock);
}
