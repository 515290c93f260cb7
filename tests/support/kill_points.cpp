// Defines the C library's own names, as its headers declare them, so that
// every call of this program's code reaches these first; the C library's
// functions are found behind them with RTLD_NEXT.
#include "tests/support/kill_points.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Cuts short or fails the writes, reservations, cuts and lock requests made on one watched file.
// KillAt and FailCalls fill one shared record, which the replaced calls read each time through
// helpers that test the descriptor first, then the kill point or the count of failures. Each
// arming starts from an empty record, so killing and failing exclude each other and only the
// latest arming holds. The file must exist when it is armed, or nothing is watched. Opened folders
// are counted apart from all this.
struct Armed {
    bool on = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool kills = false;
    KillPoint point = KillPoint::AfterReservation;
    ShimCall call = ShimCall::Reserve;
    int first = 0;
    int last = 0;
    int error = 0;
    int calls = 0; // of the kind that fails, so far
};

Armed armed;
int listings = 0;

// Keeps the file's device and inode rather than its name, since the calls to catch carry only a
// descriptor. A new file later renamed over the name has another inode and is not watched.
bool Watch(const std::string& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) {
        return false;
    }
    armed.device = status.st_dev;
    armed.inode = status.st_ino;
    return true;
}

bool IsWatched(int descriptor) {
    struct stat status {};
    // Tests the flag first, so that a call made while nothing is armed costs no fstat.
    return armed.on && fstat(descriptor, &status) == 0 && status.st_dev == armed.device &&
           status.st_ino == armed.inode;
}

bool KillsAt(KillPoint point) {
    return armed.kills && armed.point == point;
}

// Whether this call fails, counted as one more of its kind.
bool Fails(ShimCall call) {
    // Calls of another kind are not counted, nor are any while a kill is armed. Callers ask only
    // after IsWatched, so the count is of the watched file's calls alone.
    if (armed.kills || armed.call != call) {
        return false;
    }
    ++armed.calls;
    return armed.calls >= armed.first && armed.calls <= armed.last;
}

void Die() {
    // SIGKILL cannot be caught, so no destructor, exit handler or flush of buffers runs, as when
    // the process is killed from outside.
    raise(SIGKILL);
}

template <typename Function> Function Next(const char* name) {
    // RTLD_NEXT skips this program's own definition; a plain call by name would come back here
    // without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int Reserve(const char* name, int descriptor, int mode, off_t offset, off_t length) {
    using Fallocate = int (*)(int, int, off_t, off_t);
    // Looked up once, at the first call, under the name that call came by; both fallocate names
    // then share the result.
    static const Fallocate real = Next<Fallocate>(name);
    if (!IsWatched(descriptor)) {
        return real(descriptor, mode, offset, length);
    }
    if (Fails(ShimCall::Reserve)) {
        errno = armed.error;
        return -1;
    }
    // The real call comes before the kill, so that the room is already taken when the process
    // dies.
    const int reserved = real(descriptor, mode, offset, length);
    if (KillsAt(KillPoint::AfterReservation)) {
        Die();
    }
    return reserved;
}

// posix_fallocate, which says its error by its result.
int ReservePosix(const char* name, int descriptor, off_t offset, off_t length) {
    using PosixFallocate = int (*)(int, off_t, off_t);
    static const PosixFallocate real = Next<PosixFallocate>(name);
    if (!IsWatched(descriptor)) {
        return real(descriptor, offset, length);
    }
    if (Fails(ShimCall::Reserve)) {
        return armed.error;
    }
    const int reserved = real(descriptor, offset, length);
    if (KillsAt(KillPoint::AfterReservation)) {
        Die();
    }
    return reserved;
}

int Cut(const char* name, int descriptor, off_t length) {
    using Ftruncate = int (*)(int, off_t);
    static const Ftruncate real = Next<Ftruncate>(name);
    if (IsWatched(descriptor)) {
        // Dies before the real cut, so the file keeps the length that the writes left it.
        if (KillsAt(KillPoint::BeforeCut)) {
            Die();
        }
        if (Fails(ShimCall::Cut)) {
            errno = armed.error;
            return -1;
        }
    }
    return real(descriptor, length);
}

// fcntl's one argument, whatever its command, is a word: an int or a
// pointer, passed on as it came.
int Control(const char* name, int descriptor, int command, void* argument) {
    using Fcntl = int (*)(int, int, ...);
    static const Fcntl real = Next<Fcntl>(name);
    // Only this command can fail or be counted; other uses of fcntl on the watched file pass
    // through.
    if (command == F_OFD_SETLK && IsWatched(descriptor) && Fails(ShimCall::Lock)) {
        errno = armed.error;
        return -1;
    }
    return real(descriptor, command, argument);
}

} // namespace

const char* NameOf(KillPoint point) {
    switch (point) {
    case KillPoint::AfterReservation:
        return "after_the_reservation";
    case KillPoint::HalfwayThroughWrite:
        return "halfway_through_the_write";
    case KillPoint::BeforeCut:
        return "before_the_cut";
    }
    return "";
}

void KillAt(KillPoint point, const std::string& file) {
    armed = {};
    armed.on = Watch(file);
    armed.kills = true;
    armed.point = point;
}

void FailCalls(ShimCall call, int first, int count, int error, const std::string& file) {
    armed = {};
    armed.on = Watch(file);
    armed.call = call;
    armed.first = first;
    // With first 2 and count 3, last is 4: calls 2, 3 and 4 fail, while call 1 and those from 5 on
    // go through.
    armed.last = first + count - 1;
    armed.error = error;
}

void Disarm() {
    armed = {};
}

int FolderListings() {
    return listings;
}

extern "C" {

ssize_t write(int descriptor, const void* bytes, std::size_t count) {
    using Write = ssize_t (*)(int, const void*, std::size_t);
    static const Write real = Next<Write>("write");
    if (IsWatched(descriptor)) {
        // A write of 7 bytes puts in 3 and dies. One of a single byte has no half, so it goes
        // through whole and the kill waits for a longer one.
        if (KillsAt(KillPoint::HalfwayThroughWrite) && count > 1) {
            real(descriptor, bytes, count / 2);
            Die();
        }
        if (Fails(ShimCall::Write)) {
            errno = armed.error;
            return -1;
        }
    }
    return real(descriptor, bytes, count);
}

int fallocate(int descriptor, int mode, off_t offset, off_t length) {
    return Reserve("fallocate", descriptor, mode, offset, length);
}

int fallocate64(int descriptor, int mode, off64_t offset, off64_t length) {
    return Reserve("fallocate64", descriptor, mode, offset, length);
}

int posix_fallocate(int descriptor, off_t offset, off_t length) {
    return ReservePosix("posix_fallocate", descriptor, offset, length);
}

int posix_fallocate64(int descriptor, off64_t offset, off64_t length) {
    return ReservePosix("posix_fallocate64", descriptor, offset, length);
}

int fcntl(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    // A variadic function cannot hand its arguments on as they are, so the one argument is taken
    // out here and passed by value.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return Control("fcntl", descriptor, command, argument);
}

int fcntl64(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return Control("fcntl64", descriptor, command, argument);
}

// The C library's header declares it as not throwing, and a definition must match that.
int ftruncate(int descriptor, off_t length) noexcept {
    return Cut("ftruncate", descriptor, length);
}

int ftruncate64(int descriptor, off64_t length) noexcept {
    return Cut("ftruncate64", descriptor, length);
}

DIR* opendir(const char* name) {
    static const auto real = Next<DIR* (*)(const char*)>("opendir");
    // Counted before the real call, so a folder that cannot be opened counts too; arming and
    // disarming leave the number as it is.
    ++listings;
    return real(name);
}
}
