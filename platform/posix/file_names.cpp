/*
 * Works out which file a name really leads to. ResolveLinksLooking follows a chain of links one at
 * a time and checks who made each before reading it; ResolveLinks keeps just the path it found.
 * CanonicalName and CatalogueIdentities build on these, so that different names of one file can be
 * compared.
 */
#include "platform/posix/file_names.h"

#include "platform/temporary_names.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // The root's own slash is kept: "/a" gives "/", where cutting at the slash would leave
    // nothing.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsTrustedLink(const struct stat& linkStatus) {
    return linkStatus.st_uid == geteuid() || linkStatus.st_uid == 0;
}

std::optional<std::string> ResolveLinks(const std::string& name, std::string& problem) {
    std::optional<ResolvedName> resolved = ResolveLinksLooking(name, problem);
    return resolved ? std::optional<std::string>(std::move(resolved->path)) : std::nullopt;
}

// Empty only when a link is refused, cannot be read or the chain is too long. A failed lstat still
// yields a name, with its errno in lookError and problem untouched, so callers must check
// lookError before using status.
std::optional<ResolvedName> ResolveLinksLooking(const std::string& name, std::string& problem) {
    // Links that lead in a circle end here with ELOOP.
    constexpr int MostLinksFollowed = 40;
    std::string path = name;
    for (int followed = 0; followed < MostLinksFollowed; ++followed) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            return ResolvedName{std::move(path), errno, {}};
        }
        if (!S_ISLNK(status.st_mode)) {
            return ResolvedName{std::move(path), 0, status};
        }
        if (!IsTrustedLink(status)) {
            problem = StrangersLink;
            return std::nullopt;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            problem = std::strerror(errno);
            return std::nullopt;
        }
        // readlink adds no terminator, so its length marks where the target ends.
        target.resize(static_cast<std::size_t>(length));
        const std::string folder = FolderOf(path);
        // A relative target counts from the link's folder, not the current one: "a/b" pointing to
        // "c" becomes "a/c".
        path = target.front() == '/' || folder == "." ? target : folder + "/" + target;
    }
    problem = std::strerror(ELOOP);
    return std::nullopt;
}

namespace {

std::optional<std::string> RealPath(const std::string& name) {
    char* resolved = realpath(name.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string path = resolved;
    std::free(resolved);
    return path;
}

} // namespace

std::vector<std::string> CatalogueIdentities(const std::string& name) {
    std::vector<std::string> identities;
    std::string problem;
    if (const std::optional<ResolvedName> target = ResolveLinksLooking(name, problem);
        target && target->lookError == 0) {
        // Inode numbers are unique only within one device, so both are needed.
        identities.push_back("file " + std::to_string(target->status.st_dev) + ":" +
                             std::to_string(target->status.st_ino));
    }
    identities.push_back("name " + CanonicalName(name));
    return identities;
}

std::string CanonicalName(const std::string& name) {
    if (std::optional<std::string> path = RealPath(name)) {
        return *path;
    }
    // Not there yet, perhaps behind a dangling link: the real folder and the
    // name the last link leads to.
    std::string problem;
    // If the links cannot be followed, the name as given stands in.
    const std::string target = ResolveLinks(name, problem).value_or(name);
    const std::string folder = RealPath(FolderOf(target)).value_or(FolderOf(target));
    // With the root as folder, "/" is dropped to give "/x", not "//x".
    return (folder == "/" ? "" : folder) + "/" + BaseNameOf(target);
}

std::string ThisMachine() {
    // The last byte stays zero, so even a name cut short is terminated.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return MachinePart(name);
}
