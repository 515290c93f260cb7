// A stand-in for a slow folder (a network share, a user-space file system
// that passes each call on): loaded with LD_PRELOAD, it defines the C
// library's file calls, and each call on a file of the folder named by
// TARNWELL_SLOW_FOLDER (an absolute path), or on a descriptor opened there,
// sleeps TARNWELL_SLOW_FOLDER_DELAY_MS milliseconds (10 unless told) before
// it goes on to the C library, and is counted by kind (bench/slow_folder.h).
// Calls that such a file system never sees (a seek, the descriptor's flags)
// go straight through. A listing costs what one does there: the open of the
// folder, one read of its entries and the close.
// The checked forms of read, readlink and realpath are inline functions of
// the C library's headers, which this file defines in their place.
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

void Slow(SlowCall call) {
    counted[static_cast<int>(call)].fetch_add(1, std::memory_order_relaxed);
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

int Opened(int descriptor, bool slow) {
    if (descriptor >= 0) {
        MarkDescriptor(descriptor, slow);
    }
    return descriptor;
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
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
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const bool slow = IsSlowPath(AT_FDCWD, path);
    if (slow) {
        Slow(SlowCall::Open);
    }
    return Opened(real(path, flags, mode), slow);
}

int open64(const char* path, int flags, ...) {
    REAL(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const bool slow = IsSlowPath(AT_FDCWD, path);
    if (slow) {
        Slow(SlowCall::Open);
    }
    return Opened(real(path, flags, mode), slow);
}

int openat(int at, const char* path, int flags, ...) {
    REAL(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const bool slow = IsSlowPath(at, path);
    if (slow) {
        Slow(SlowCall::Open);
    }
    return Opened(real(at, path, flags, mode), slow);
}

int openat64(int at, const char* path, int flags, ...) {
    REAL(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const bool slow = IsSlowPath(at, path);
    if (slow) {
        Slow(SlowCall::Open);
    }
    return Opened(real(at, path, flags, mode), slow);
}

int close(int descriptor) {
    REAL(close);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Close);
        MarkDescriptor(descriptor, false);
    }
    return real(descriptor);
}

DIR* opendir(const char* path) {
    REAL(opendir);
    const bool slow = IsSlowPath(AT_FDCWD, path);
    if (slow) {
        Slow(SlowCall::Open);
    }
    DIR* listing = real(path);
    if (listing != nullptr) {
        MarkDescriptor(dirfd(listing), slow);
    }
    return listing;
}

DIR* fdopendir(int descriptor) {
    REAL(fdopendir);
    return real(descriptor);
}

struct dirent* readdir(DIR* listing) {
    REAL(readdir);
    const int descriptor = dirfd(listing);
    if (IsSlowDescriptor(descriptor) && !listed[descriptor].exchange(true)) {
        Slow(SlowCall::List);
    }
    return real(listing);
}

struct dirent64* readdir64(DIR* listing) {
    REAL(readdir64);
    const int descriptor = dirfd(listing);
    if (IsSlowDescriptor(descriptor) && !listed[descriptor].exchange(true)) {
        Slow(SlowCall::List);
    }
    return real(listing);
}

int closedir(DIR* listing) {
    REAL(closedir);
    const int descriptor = dirfd(listing);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Close);
        MarkDescriptor(descriptor, false);
    }
    return real(listing);
}

ssize_t read(int descriptor, void* bytes, size_t count) {
    REAL(read);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Read);
    }
    return real(descriptor, bytes, count);
}

ssize_t pread(int descriptor, void* bytes, size_t count, off_t offset) {
    REAL(pread);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Read);
    }
    return real(descriptor, bytes, count, offset);
}

ssize_t pread64(int descriptor, void* bytes, size_t count, off64_t offset) {
    REAL(pread64);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Read);
    }
    return real(descriptor, bytes, count, offset);
}

ssize_t write(int descriptor, const void* bytes, size_t count) {
    REAL(write);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Write);
    }
    return real(descriptor, bytes, count);
}

ssize_t pwrite(int descriptor, const void* bytes, size_t count, off_t offset) {
    REAL(pwrite);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Write);
    }
    return real(descriptor, bytes, count, offset);
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t count, off64_t offset) {
    REAL(pwrite64);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Write);
    }
    return real(descriptor, bytes, count, offset);
}

int fsync(int descriptor) {
    REAL(fsync);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Flush);
    }
    return real(descriptor);
}

int fdatasync(int descriptor) {
    REAL(fdatasync);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Flush);
    }
    return real(descriptor);
}

// fcntl's one argument, whatever its command, is a word: an int or a
// pointer, passed on as it came.
int fcntl(int descriptor, int command, ...) {
    REAL(fcntl);
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (IsLockCommand(command) && IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Lock);
    }
    return real(descriptor, command, argument);
}

int fcntl64(int descriptor, int command, ...) {
    REAL(fcntl64);
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (IsLockCommand(command) && IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Lock);
    }
    return real(descriptor, command, argument);
}

int flock(int descriptor, int operation) {
    REAL(flock);
    if (IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Lock);
    }
    return real(descriptor, operation);
}

off_t lseek(int descriptor, off_t offset, int whence) {
    REAL(lseek);
    if ((whence == SEEK_DATA || whence == SEEK_HOLE) && IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Change);
    }
    return real(descriptor, offset, whence);
}

off64_t lseek64(int descriptor, off64_t offset, int whence) {
    REAL(lseek64);
    if ((whence == SEEK_DATA || whence == SEEK_HOLE) && IsSlowDescriptor(descriptor)) {
        Slow(SlowCall::Change);
    }
    return real(descriptor, offset, whence);
}

#define SLOWED_BY_DESCRIPTOR(kind, name, ...)                                                      \
    REAL(name);                                                                                    \
    if (IsSlowDescriptor(descriptor)) {                                                            \
        Slow(kind);                                                                                \
    }                                                                                              \
    return real(descriptor, __VA_ARGS__)

int fstat(int descriptor, struct stat* status) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Look, fstat, status);
}
int fstat64(int descriptor, struct stat64* status) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Look, fstat64, status);
}
int ftruncate(int descriptor, off_t length) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, ftruncate, length);
}
int ftruncate64(int descriptor, off64_t length) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, ftruncate64, length);
}
int fallocate(int descriptor, int mode, off_t offset, off_t length) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, fallocate, mode, offset, length);
}
int fallocate64(int descriptor, int mode, off64_t offset, off64_t length) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, fallocate64, mode, offset, length);
}
int posix_fallocate(int descriptor, off_t offset, off_t length) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, posix_fallocate, offset, length);
}
int posix_fallocate64(int descriptor, off64_t offset, off64_t length) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, posix_fallocate64, offset, length);
}
int fchmod(int descriptor, mode_t mode) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, fchmod, mode);
}
int fchown(int descriptor, uid_t owner, gid_t group) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, fchown, owner, group);
}
ssize_t fgetxattr(int descriptor, const char* name, void* value, size_t size) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, fgetxattr, name, value, size);
}
int fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) {
    SLOWED_BY_DESCRIPTOR(SlowCall::Change, fsetxattr, name, value, size, flags);
}

#define SLOWED_BY_PATH(kind, name, at, path, ...)                                                  \
    REAL(name);                                                                                    \
    if (IsSlowPath(at, path)) {                                                                    \
        Slow(kind);                                                                                \
    }                                                                                              \
    return real(__VA_ARGS__)

int stat(const char* path, struct stat* status) {
    SLOWED_BY_PATH(SlowCall::Look, stat, AT_FDCWD, path, path, status);
}
int stat64(const char* path, struct stat64* status) {
    SLOWED_BY_PATH(SlowCall::Look, stat64, AT_FDCWD, path, path, status);
}
int lstat(const char* path, struct stat* status) {
    SLOWED_BY_PATH(SlowCall::Look, lstat, AT_FDCWD, path, path, status);
}
int lstat64(const char* path, struct stat64* status) {
    SLOWED_BY_PATH(SlowCall::Look, lstat64, AT_FDCWD, path, path, status);
}
// An empty path (AT_EMPTY_PATH) asks about the descriptor itself.
static bool IsSlowAt(int at, const char* path) {
    return path != nullptr && *path == '\0' ? IsSlowDescriptor(at) : IsSlowPath(at, path);
}

int fstatat(int at, const char* path, struct stat* status, int flags) {
    REAL(fstatat);
    if (IsSlowAt(at, path)) {
        Slow(SlowCall::Look);
    }
    return real(at, path, status, flags);
}
int fstatat64(int at, const char* path, struct stat64* status, int flags) {
    REAL(fstatat64);
    if (IsSlowAt(at, path)) {
        Slow(SlowCall::Look);
    }
    return real(at, path, status, flags);
}
int statx(int at, const char* path, int flags, unsigned mask, struct statx* status) {
    REAL(statx);
    if (IsSlowAt(at, path)) {
        Slow(SlowCall::Look);
    }
    return real(at, path, flags, mask, status);
}
int access(const char* path, int mode) {
    SLOWED_BY_PATH(SlowCall::Look, access, AT_FDCWD, path, path, mode);
}
int faccessat(int at, const char* path, int mode, int flags) {
    SLOWED_BY_PATH(SlowCall::Look, faccessat, at, path, at, path, mode, flags);
}
ssize_t readlink(const char* path, char* target, size_t size) {
    SLOWED_BY_PATH(SlowCall::Look, readlink, AT_FDCWD, path, path, target, size);
}
ssize_t readlinkat(int at, const char* path, char* target, size_t size) {
    SLOWED_BY_PATH(SlowCall::Look, readlinkat, at, path, at, path, target, size);
}
char* realpath(const char* path, char* resolved) {
    SLOWED_BY_PATH(SlowCall::Look, realpath, AT_FDCWD, path, path, resolved);
}
ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    SLOWED_BY_PATH(SlowCall::Change, getxattr, AT_FDCWD, path, path, name, value, size);
}
int rename(const char* from, const char* to) {
    SLOWED_BY_PATH(SlowCall::Name, rename, AT_FDCWD, to, from, to);
}
int renameat(int fromAt, const char* from, int toAt, const char* to) {
    SLOWED_BY_PATH(SlowCall::Name, renameat, toAt, to, fromAt, from, toAt, to);
}
int renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
    SLOWED_BY_PATH(SlowCall::Name, renameat2, toAt, to, fromAt, from, toAt, to, flags);
}
int link(const char* from, const char* to) {
    SLOWED_BY_PATH(SlowCall::Name, link, AT_FDCWD, to, from, to);
}
int linkat(int fromAt, const char* from, int toAt, const char* to, int flags) {
    SLOWED_BY_PATH(SlowCall::Name, linkat, toAt, to, fromAt, from, toAt, to, flags);
}
int unlink(const char* path) {
    SLOWED_BY_PATH(SlowCall::Name, unlink, AT_FDCWD, path, path);
}
int unlinkat(int at, const char* path, int flags) {
    SLOWED_BY_PATH(SlowCall::Name, unlinkat, at, path, at, path, flags);
}

} // extern "C"
