// A stand-in for a slow folder (a network share, a user-space file system
// that passes each call on): loaded with LD_PRELOAD, it defines the C
// library's file calls, and each call on a file of the folder named by
// TARNWELL_SLOW_FOLDER (an absolute path), or on a descriptor opened there,
// sleeps TARNWELL_SLOW_FOLDER_DELAY_MS milliseconds (10 unless told) before
// it goes on to the C library, and is counted by kind (bench/slow_folder.h).
// Calls that such a file system never sees (a seek, the descriptor's flags)
// go straight through. With TARNWELL_SLOW_FOLDER_TRACE set, each slowed
// call also writes a line to standard error: its kind and its name. A listing costs what one does
// there: the open of the folder, one read of its entries and the close. The checked forms of read,
// readlink and realpath are inline functions of the C library's headers, which this file defines in
// their place.
#undef _FORTIFY_SOURCE
#include "bench/slow_folder.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> counted[static_cast<int>(SlowCall::Kinds)];

// Descriptors opened on a file of the folder, or on the folder itself.
constexpr int MostDescriptors = 65536;
std::atomic<bool> slowDescriptor[MostDescriptors];
// Listings of the folder whose entries were read once already.
std::atomic<bool> listed[MostDescriptors];

const std::string& Folder() {
    static const std::string folder = [] {
        const char* named = std::getenv("TARNWELL_SLOW_FOLDER");
        return std::string(named != nullptr ? named : "");
    }();
    return folder;
}

long DelayNanoseconds() {
    static const long delay = [] {
        const char* told = std::getenv("TARNWELL_SLOW_FOLDER_DELAY_MS");
        return (told != nullptr ? std::atol(told) : 10L) * 1'000'000L;
    }();
    return delay;
}

bool Traced() {
    static const bool traced = std::getenv("TARNWELL_SLOW_FOLDER_TRACE") != nullptr;
    return traced;
}

void Slow(SlowCall call, const char* function) {
    counted[static_cast<int>(call)].fetch_add(1, std::memory_order_relaxed);
    if (Traced()) {
        std::fprintf(stderr, "slow folder: %s %s\n", NameOf(call), function);
    }
    timespec delay{DelayNanoseconds() / 1'000'000'000L, DelayNanoseconds() % 1'000'000'000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

bool IsSlowDescriptor(int descriptor) {
    return descriptor >= 0 && descriptor < MostDescriptors &&
           slowDescriptor[descriptor].load(std::memory_order_relaxed);
}

void MarkDescriptor(int descriptor, bool slow) {
    if (descriptor >= 0 && descriptor < MostDescriptors) {
        slowDescriptor[descriptor].store(slow, std::memory_order_relaxed);
        listed[descriptor].store(false, std::memory_order_relaxed);
    }
}

bool InFolder(std::string_view path) {
    const std::string& folder = Folder();
    return !folder.empty() && path.substr(0, folder.size()) == folder &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// Whether a path, taken from the folder open as `at` (or the current one),
// names something in the slow folder.
bool IsSlowPath(int at, const char* path) {
    if (path == nullptr || Folder().empty()) {
        return false;
    }
    const std::string_view name(path);
    constexpr std::string_view Descriptors = "/proc/self/fd/";
    if (name.substr(0, Descriptors.size()) == Descriptors) {
        return IsSlowDescriptor(std::atoi(path + Descriptors.size()));
    }
    if (name.front() == '/') {
        return InFolder(name);
    }
    if (at != AT_FDCWD) {
        return IsSlowDescriptor(at);
    }
    char current[PATH_MAX];
    return getcwd(current, sizeof current) != nullptr && InFolder(current);
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The C library's function of that name, found once.
#define REAL(name) static const auto real = Next<decltype(&::name)>(#name)

// The mode argument of an open that may create a file, as `mode`.
#define TAKE_MODE(flags)                                                                           \
    mode_t mode = 0;                                                                               \
    if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {                                                  \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode = static_cast<mode_t>(va_arg(arguments, int));                                        \
        va_end(arguments);                                                                         \
    }

// fcntl's one argument, whatever its command, is a word: an int or a
// pointer, passed on as it came; as `argument`.
#define TAKE_WORD(command)                                                                         \
    va_list arguments;                                                                             \
    va_start(arguments, command);                                                                  \
    void* argument = va_arg(arguments, void*);                                                     \
    va_end(arguments)

// The C library's function, after the delay when the descriptor is slow.
#define BY_DESCRIPTOR(kind, name, descriptor, ...)                                                 \
    REAL(name);                                                                                    \
    return Slowed(IsSlowDescriptor(descriptor), kind, [&] { return real(__VA_ARGS__); })

// The C library's function, after the delay when the path is in the folder.
#define BY_PATH(kind, name, at, path, ...)                                                         \
    REAL(name);                                                                                    \
    return Slowed(IsSlowAt(at, path), kind, [&] { return real(__VA_ARGS__); })

int Opened(int descriptor, bool slow) {
    if (descriptor >= 0) {
        MarkDescriptor(descriptor, slow);
    }
    return descriptor;
}

// A call that the slow folder answers after the delay when slow, counted
// as one of its kind; the C library's function then does it.
template <typename Call>
auto Slowed(bool slow, SlowCall kind, const Call& call,
            const char* function = __builtin_FUNCTION()) {
    if (slow) {
        Slow(kind, function);
    }
    return call();
}

// An open: what it opens is marked slow or not.
template <typename Call>
int Opening(bool slow, const Call& call, const char* function = __builtin_FUNCTION()) {
    return Opened(Slowed(slow, SlowCall::Open, call, function), slow);
}

// A listing's first read of entries is the one the folder answers; the rest
// come from what that read brought.
bool FirstReadOfListing(DIR* listing) {
    const int descriptor = dirfd(listing);
    return IsSlowDescriptor(descriptor) && !listed[descriptor].exchange(true);
}

// A call on a descriptor that ends it.
template <typename Call>
int Closing(int descriptor, const Call& call, const char* function = __builtin_FUNCTION()) {
    const bool slow = IsSlowDescriptor(descriptor);
    if (slow) {
        MarkDescriptor(descriptor, false);
    }
    return Slowed(slow, SlowCall::Close, call, function);
}

// An empty path (AT_EMPTY_PATH) asks about the descriptor itself.
bool IsSlowAt(int at, const char* path) {
    return path != nullptr && *path == '\0' ? IsSlowDescriptor(at) : IsSlowPath(at, path);
}

bool IsLockCommand(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_GETLK ||
           command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK;
}

} // namespace

extern "C" {

void TarnwellSlowFolderCounts(SlowFolderCounts* counts) {
    for (int kind = 0; kind < static_cast<int>(SlowCall::Kinds); ++kind) {
        counts->calls[kind] = counted[kind].load(std::memory_order_relaxed);
    }
}

int open(const char* path, int flags, ...) {
    REAL(open);
    TAKE_MODE(flags);
    return Opening(IsSlowPath(AT_FDCWD, path), [&] { return real(path, flags, mode); });
}
int open64(const char* path, int flags, ...) {
    REAL(open64);
    TAKE_MODE(flags);
    return Opening(IsSlowPath(AT_FDCWD, path), [&] { return real(path, flags, mode); });
}
int openat(int at, const char* path, int flags, ...) {
    REAL(openat);
    TAKE_MODE(flags);
    return Opening(IsSlowPath(at, path), [&] { return real(at, path, flags, mode); });
}
int openat64(int at, const char* path, int flags, ...) {
    REAL(openat64);
    TAKE_MODE(flags);
    return Opening(IsSlowPath(at, path), [&] { return real(at, path, flags, mode); });
}
int close(int descriptor) {
    REAL(close);
    return Closing(descriptor, [&] { return real(descriptor); });
}

DIR* opendir(const char* path) {
    REAL(opendir);
    const bool slow = IsSlowPath(AT_FDCWD, path);
    DIR* listing = Slowed(slow, SlowCall::Open, [&] { return real(path); });
    if (listing != nullptr) {
        MarkDescriptor(dirfd(listing), slow);
    }
    return listing;
}
struct dirent* readdir(DIR* listing) {
    REAL(readdir);
    return Slowed(FirstReadOfListing(listing), SlowCall::List, [&] { return real(listing); });
}
struct dirent64* readdir64(DIR* listing) {
    REAL(readdir64);
    return Slowed(FirstReadOfListing(listing), SlowCall::List, [&] { return real(listing); });
}
int closedir(DIR* listing) {
    REAL(closedir);
    return Closing(dirfd(listing), [&] { return real(listing); });
}

int fcntl(int descriptor, int command, ...) {
    REAL(fcntl);
    TAKE_WORD(command);
    return Slowed(IsLockCommand(command) && IsSlowDescriptor(descriptor), SlowCall::Lock,
                  [&] { return real(descriptor, command, argument); });
}
int fcntl64(int descriptor, int command, ...) {
    REAL(fcntl64);
    TAKE_WORD(command);
    return Slowed(IsLockCommand(command) && IsSlowDescriptor(descriptor), SlowCall::Lock,
                  [&] { return real(descriptor, command, argument); });
}
// Only a seek for data or a hole reaches the file system.
off_t lseek(int descriptor, off_t offset, int whence) {
    REAL(lseek);
    return Slowed((whence == SEEK_DATA || whence == SEEK_HOLE) && IsSlowDescriptor(descriptor),
                  SlowCall::Change, [&] { return real(descriptor, offset, whence); });
}
off64_t lseek64(int descriptor, off64_t offset, int whence) {
    REAL(lseek64);
    return Slowed((whence == SEEK_DATA || whence == SEEK_HOLE) && IsSlowDescriptor(descriptor),
                  SlowCall::Change, [&] { return real(descriptor, offset, whence); });
}

ssize_t read(int descriptor, void* bytes, size_t count) {
    BY_DESCRIPTOR(SlowCall::Read, read, descriptor, descriptor, bytes, count);
}
ssize_t pread(int descriptor, void* bytes, size_t count, off_t offset) {
    BY_DESCRIPTOR(SlowCall::Read, pread, descriptor, descriptor, bytes, count, offset);
}
ssize_t pread64(int descriptor, void* bytes, size_t count, off64_t offset) {
    BY_DESCRIPTOR(SlowCall::Read, pread64, descriptor, descriptor, bytes, count, offset);
}
ssize_t write(int descriptor, const void* bytes, size_t count) {
    BY_DESCRIPTOR(SlowCall::Write, write, descriptor, descriptor, bytes, count);
}
ssize_t pwrite(int descriptor, const void* bytes, size_t count, off_t offset) {
    BY_DESCRIPTOR(SlowCall::Write, pwrite, descriptor, descriptor, bytes, count, offset);
}
ssize_t pwrite64(int descriptor, const void* bytes, size_t count, off64_t offset) {
    BY_DESCRIPTOR(SlowCall::Write, pwrite64, descriptor, descriptor, bytes, count, offset);
}
int fsync(int descriptor) {
    BY_DESCRIPTOR(SlowCall::Flush, fsync, descriptor, descriptor);
}
int fdatasync(int descriptor) {
    BY_DESCRIPTOR(SlowCall::Flush, fdatasync, descriptor, descriptor);
}
int flock(int descriptor, int operation) {
    BY_DESCRIPTOR(SlowCall::Lock, flock, descriptor, descriptor, operation);
}
int fstat(int descriptor, struct stat* status) {
    BY_DESCRIPTOR(SlowCall::Look, fstat, descriptor, descriptor, status);
}
int fstat64(int descriptor, struct stat64* status) {
    BY_DESCRIPTOR(SlowCall::Look, fstat64, descriptor, descriptor, status);
}
int ftruncate(int descriptor, off_t length) {
    BY_DESCRIPTOR(SlowCall::Change, ftruncate, descriptor, descriptor, length);
}
int ftruncate64(int descriptor, off64_t length) {
    BY_DESCRIPTOR(SlowCall::Change, ftruncate64, descriptor, descriptor, length);
}
int fallocate(int descriptor, int mode, off_t offset, off_t length) {
    BY_DESCRIPTOR(SlowCall::Change, fallocate, descriptor, descriptor, mode, offset, length);
}
int fallocate64(int descriptor, int mode, off64_t offset, off64_t length) {
    BY_DESCRIPTOR(SlowCall::Change, fallocate64, descriptor, descriptor, mode, offset, length);
}
int posix_fallocate(int descriptor, off_t offset, off_t length) {
    BY_DESCRIPTOR(SlowCall::Change, posix_fallocate, descriptor, descriptor, offset, length);
}
int posix_fallocate64(int descriptor, off64_t offset, off64_t length) {
    BY_DESCRIPTOR(SlowCall::Change, posix_fallocate64, descriptor, descriptor, offset, length);
}
int fchmod(int descriptor, mode_t mode) {
    BY_DESCRIPTOR(SlowCall::Change, fchmod, descriptor, descriptor, mode);
}
int fchown(int descriptor, uid_t owner, gid_t group) {
    BY_DESCRIPTOR(SlowCall::Change, fchown, descriptor, descriptor, owner, group);
}
ssize_t fgetxattr(int descriptor, const char* name, void* value, size_t size) {
    BY_DESCRIPTOR(SlowCall::Change, fgetxattr, descriptor, descriptor, name, value, size);
}
int fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) {
    BY_DESCRIPTOR(SlowCall::Change, fsetxattr, descriptor, descriptor, name, value, size, flags);
}

int stat(const char* path, struct stat* status) {
    BY_PATH(SlowCall::Look, stat, AT_FDCWD, path, path, status);
}
int stat64(const char* path, struct stat64* status) {
    BY_PATH(SlowCall::Look, stat64, AT_FDCWD, path, path, status);
}
int lstat(const char* path, struct stat* status) {
    BY_PATH(SlowCall::Look, lstat, AT_FDCWD, path, path, status);
}
int lstat64(const char* path, struct stat64* status) {
    BY_PATH(SlowCall::Look, lstat64, AT_FDCWD, path, path, status);
}
int fstatat(int at, const char* path, struct stat* status, int flags) {
    BY_PATH(SlowCall::Look, fstatat, at, path, at, path, status, flags);
}
int fstatat64(int at, const char* path, struct stat64* status, int flags) {
    BY_PATH(SlowCall::Look, fstatat64, at, path, at, path, status, flags);
}
int statx(int at, const char* path, int flags, unsigned mask, struct statx* status) {
    BY_PATH(SlowCall::Look, statx, at, path, at, path, flags, mask, status);
}
int access(const char* path, int mode) {
    BY_PATH(SlowCall::Look, access, AT_FDCWD, path, path, mode);
}
int faccessat(int at, const char* path, int mode, int flags) {
    BY_PATH(SlowCall::Look, faccessat, at, path, at, path, mode, flags);
}
ssize_t readlink(const char* path, char* target, size_t size) {
    BY_PATH(SlowCall::Look, readlink, AT_FDCWD, path, path, target, size);
}
ssize_t readlinkat(int at, const char* path, char* target, size_t size) {
    BY_PATH(SlowCall::Look, readlinkat, at, path, at, path, target, size);
}
char* realpath(const char* path, char* resolved) {
    BY_PATH(SlowCall::Look, realpath, AT_FDCWD, path, path, resolved);
}
ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    BY_PATH(SlowCall::Change, getxattr, AT_FDCWD, path, path, name, value, size);
}
int rename(const char* from, const char* to) {
    BY_PATH(SlowCall::Name, rename, AT_FDCWD, to, from, to);
}
int renameat(int fromAt, const char* from, int toAt, const char* to) {
    BY_PATH(SlowCall::Name, renameat, toAt, to, fromAt, from, toAt, to);
}
int renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
    BY_PATH(SlowCall::Name, renameat2, toAt, to, fromAt, from, toAt, to, flags);
}
int link(const char* from, const char* to) {
    BY_PATH(SlowCall::Name, link, AT_FDCWD, to, from, to);
}
int linkat(int fromAt, const char* from, int toAt, const char* to, int flags) {
    BY_PATH(SlowCall::Name, linkat, toAt, to, fromAt, from, toAt, to, flags);
}
int unlink(const char* path) {
    BY_PATH(SlowCall::Name, unlink, AT_FDCWD, path, path);
}
int unlinkat(int at, const char* path, int flags) {
    BY_PATH(SlowCall::Name, unlinkat, at, path, at, path, flags);
}

} // extern "C"
