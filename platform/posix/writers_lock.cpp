#include "platform/posix/writers_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A write lock on the whole file, held by the open file description: a
// process's own lock (F_SETLK) would go as soon as any other descriptor of
// the file closed, and every read opens one. NFS and SMB mounts pass it to
// the server, so that other machines see it too. Where TryLock lets a save
// go on without it, only the descriptor is held.
class OpenFileLock : public SaveLock {
public:
    explicit OpenFileLock(int descriptor) : descriptor_(descriptor) {}
    ~OpenFileLock() override { close(descriptor_); }
    OpenFileLock(const OpenFileLock&) = delete;
    OpenFileLock& operator=(const OpenFileLock&) = delete;

private:
    int descriptor_;
};

bool IsHeldElsewhere(int error) {
    return error == EAGAIN || error == EACCES || error == EINTR;
}

// Whether what keeps the lock out is only a read lock. Every Tarnwell takes
// a write lock, and anyone who may read the file can take a read lock, so a
// read lock's holder is no writer.
bool OnlyReadLocked(int descriptor) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
}

// A file system that offers no locks (NFS without its lock service).
bool OffersNoLocks(int error) {
    return error == ENOLCK || error == EOPNOTSUPP;
}

// 0 once held, and also where the lock keeps no writer out: beside a reader's
// lock and on a file system without locks the save goes on as it did before
// the lock existed, as programs that take no lock do. Else the error: EAGAIN
// or EACCES while another writer holds it.
int TryLock(int descriptor) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) {
        return 0;
    }
    const int error = errno;
    if (OffersNoLocks(error) || (IsHeldElsewhere(error) && OnlyReadLocked(descriptor))) {
        return 0;
    }
    return error;
}

// Whether the name still leads to the open file, as fstat found it: a writer
// that held the lock may have renamed a new file over the one locked here.
bool StillNamed(const std::string& target, const struct stat& opened) {
    struct stat named {};
    return stat(target.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

SaveLockRequest Failed(std::string problem) {
    return {SaveLockRequest::Outcome::Failed, nullptr, std::move(problem)};
}

} // namespace

// Opened for writing, which an exclusive lock on NFS needs and which only a
// user who may write the file gets; without waiting and without following a
// link, as every open of the catalogue is. The open is what tells whether
// this user may write a plain file: refused, it is read-only to them.
SaveLockRequest LockFileForSaving(const std::string& target, bool plainFile,
                                  std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        const int descriptor =
            open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) {
            switch (errno) {
            case ENOENT:
                return {SaveLockRequest::Outcome::NoFile, nullptr, {}};
            case EISDIR:
                return Failed("It is a folder");
            case ENXIO: // a pipe that no one reads
                return Failed("It is not a plain file");
            case EACCES:
            case EPERM:
                return Failed(plainFile ? "it is read-only" : std::strerror(errno));
            default:
                return Failed(std::strerror(errno));
            }
        }
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int error = errno;
            close(descriptor);
            return Failed(S_ISREG(status.st_mode) ? std::strerror(error)
                                                  : "It is not a plain file");
        }
        int error = TryLock(descriptor);
        while (IsHeldElsewhere(error) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            error = TryLock(descriptor);
        }
        if (error == 0 && StillNamed(target, status)) {
            return {SaveLockRequest::Outcome::Held, std::make_unique<OpenFileLock>(descriptor), {}};
        }
        close(descriptor);
        if (IsHeldElsewhere(error)) {
            return {SaveLockRequest::Outcome::Busy, nullptr, {}};
        }
        if (error != 0) {
            return Failed(std::string("it cannot be locked against other writers: ") +
                          std::strerror(error));
        }
        // Held on a file that no longer has the name: the name's file now.
    }
}
