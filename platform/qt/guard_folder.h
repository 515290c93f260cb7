#pragma once

#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

// The folder where this user's one-window guard lives on Linux: one that no
// other user can enter, so no one else can reach the guard, take its names
// first or flood it. It is "tarnwell" in the user's runtime folder
// ($XDG_RUNTIME_DIR) when that is the user's own and no one else may enter
// it; with none such (su, cron, ssh without a login manager), "tarnwell" in
// the user's cache folder ($XDG_CACHE_HOME, else "~/.cache"), which must be
// the user's and writable by no one else. Either is used only when it is the
// user's own, a folder, and mode 0700: never a name in /tmp, which another
// user could take first.
class GuardFolder {
public:
    // Opens it, making what is missing; none when no folder of this user's
    // own can be had.
    static std::unique_ptr<GuardFolder> Open();
    ~GuardFolder();
    GuardFolder(const GuardFolder&) = delete;
    GuardFolder& operator=(const GuardFolder&) = delete;

    int Descriptor() const { return folder_; }

    // The name under which the guard holds a catalogue's key in the folder:
    // a digest keyed with a secret of the folder's, so that the name, which
    // anyone may see among the machine's sockets, tells no one else which
    // catalogue is open. The lock file beside it decides who holds the key.
    std::string SocketName(const std::string& key) const;
    std::string LockName(const std::string& key) const;

    // The address of a socket of that name in this very folder, however
    // long the folder's path.
    struct Address {
        sockaddr_un address{};
        socklen_t length = 0;
        const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }
    };
    Address AddressOf(const std::string& socketName) const;

private:
    GuardFolder(int folder, std::string secret) : folder_(folder), secret_(std::move(secret)) {}

    int folder_;
    std::string secret_;
};
