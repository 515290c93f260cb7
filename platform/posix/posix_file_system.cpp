#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the name that really holds the content, so that
// replacing it keeps the links. The target need not exist yet.
std::optional<std::string> ResolveLinks(const std::string& name, std::string& problem) {
    constexpr int MostLinksFollowed = 40;
    std::string path = name;
    for (int followed = 0; followed < MostLinksFollowed; ++followed) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            problem = Reason(errno);
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    problem = Reason(ELOOP);
    return std::nullopt;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A new file beside the target, named so that no two saves share one.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryName) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = FolderOf(target) + "/." + BaseNameOf(target) + ".new-" +
                        std::to_string(getpid()) + "-" + std::to_string(++counter);
        const int descriptor =
            open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

FileCheck PosixFileSystem::Check(const std::string& name) const {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {FileCheck::Kind::Absent, 0, false, {}};
        }
        return {FileCheck::Kind::Inaccessible, 0, false, Reason(errno)};
    }
    if (S_ISREG(status.st_mode)) {
        return {FileCheck::Kind::File,
                static_cast<std::uintmax_t>(status.st_size),
                access(name.c_str(), R_OK) == 0,
                {}};
    }
    return {FileCheck::Kind::NotAFile, 0, false,
            S_ISDIR(status.st_mode) ? "It is a folder" : "It is not a plain file"};
}

FileContent PosixFileSystem::ReadWhole(const std::string& name) const {
    const int descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return {false, {}, Reason(errno)};
    }
    FileContent content{true, {}, {}};
    char block[65536];
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            content = {false, {}, Reason(errno)};
            break;
        }
        if (got == 0) {
            break;
        }
        content.bytes.append(block, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return content;
}

bool PosixFileSystem::Remove(const std::string& name) {
    return unlink(name.c_str()) == 0;
}

std::optional<std::string> PosixFileSystem::ReplaceWhole(const std::string& name,
                                                         std::string_view bytes) {
    std::string problem;
    const std::optional<std::string> target = ResolveLinks(name, problem);
    if (!target) {
        return problem;
    }
    struct stat existing {};
    const bool keepMode = stat(target->c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    std::string temporaryName;
    const int descriptor = CreateTemporaryBeside(*target, temporaryName);
    if (descriptor < 0) {
        return Reason(errno);
    }
    bool written = (!keepMode || fchmod(descriptor, existing.st_mode & 07777) == 0) &&
                   WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
    int error = errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    // The folder is not flushed after the rename: a power cut then brings
    // back the earlier catalogue, whole, which is all the promise asks.
    if (written && rename(temporaryName.c_str(), target->c_str()) == 0) {
        return std::nullopt;
    }
    if (written) {
        error = errno;
    }
    unlink(temporaryName.c_str());
    return Reason(error);
}

std::unique_ptr<FileSystem> CreateFileSystem() {
    return std::make_unique<PosixFileSystem>();
}
