#include "platform/qt/guard_folder.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t SecretSize = 32;
constexpr const char* SecretName = "secret";

// Whether an open folder is this user's own and no one else's to enter.
bool IsPrivateFolder(int folder) {
    struct stat status {};
    return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
           (status.st_mode & 0777) == 0700;
}

// The folder of this name in parent, made when missing; -1 unless it is
// private.
int PrivateFolderIn(const char* parent, const std::string& name) {
    const int outer = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outer < 0) {
        return -1;
    }
    mkdirat(outer, name.c_str(), 0700);
    const int folder = openat(outer, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(outer);
    if (folder >= 0 && !IsPrivateFolder(folder)) {
        close(folder);
        return -1;
    }
    return folder;
}

// The cache folder, made private when missing; -1 unless it is the user's
// and no one else may write it.
int PrivateCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (cache != nullptr && cache[0] == '/') {
        folder = cache;
    } else if (home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.cache";
    } else {
        return -1;
    }
    mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != getuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return -1;
    }
    return PrivateFolderIn(folder.c_str(), "tarnwell");
}

int PrivateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return -1;
    }
    const int outer = open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outer < 0) {
        return -1;
    }
    const bool isPrivate = IsPrivateFolder(outer);
    close(outer);
    return isPrivate ? PrivateFolderIn(runtime, "tarnwell") : -1;
}

// The folder's secret, made by the first start that finds none: written in
// full under a name of this process's own, then given its name at once, so
// that no start ever reads half of one.
std::string SecretOf(int folder) {
    for (;;) {
        const int existing = openat(folder, SecretName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (existing >= 0) {
            std::string secret(SecretSize, '\0');
            const bool whole =
                read(existing, secret.data(), SecretSize) == static_cast<ssize_t>(SecretSize);
            close(existing);
            return whole ? secret : std::string();
        }
        if (errno != ENOENT) {
            return {};
        }
        const std::string draft = std::string(SecretName) + "." + std::to_string(getpid());
        unlinkat(folder, draft.c_str(), 0); // one of a process gone that had this number
        const int made = openat(folder, draft.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0) {
            return {};
        }
        char secret[SecretSize];
        const bool written = getrandom(secret, sizeof secret, 0) == sizeof secret &&
                             write(made, secret, sizeof secret) == sizeof secret;
        close(made);
        // A start that made one first keeps its own: this one is dropped.
        const bool named = written && (linkat(folder, draft.c_str(), folder, SecretName, 0) == 0 ||
                                       errno == EEXIST);
        unlinkat(folder, draft.c_str(), 0);
        if (!named) {
            return {};
        }
    }
}

} // namespace

std::unique_ptr<GuardFolder> GuardFolder::Open() {
    int folder = PrivateRuntimeFolder();
    if (folder < 0) {
        folder = PrivateCacheFolder();
    }
    if (folder < 0) {
        return nullptr;
    }
    std::string secret = SecretOf(folder);
    if (secret.empty()) {
        close(folder);
        return nullptr;
    }
    return std::unique_ptr<GuardFolder>(new GuardFolder(folder, std::move(secret)));
}

GuardFolder::~GuardFolder() {
    close(folder_);
}

std::string GuardFolder::SocketName(const std::string& key) const {
    const QByteArray digest = QMessageAuthenticationCode::hash(QByteArray::fromStdString(key),
                                                               QByteArray::fromStdString(secret_),
                                                               QCryptographicHash::Sha256);
    return digest.left(16).toHex().toStdString();
}

std::string GuardFolder::LockName(const std::string& key) const {
    return SocketName(key) + ".lock";
}

// Through the folder as this process has it open: no name on the way can be
// changed under it, and the address is short whatever the folder's path.
GuardFolder::Address GuardFolder::AddressOf(const std::string& socketName) const {
    Address at;
    at.address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(folder_) + "/" + socketName;
    std::strncpy(at.address.sun_path, path.c_str(), sizeof at.address.sun_path - 1);
    at.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return at;
}
