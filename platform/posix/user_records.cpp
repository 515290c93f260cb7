#include "platform/posix/user_records.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// No record is larger: one that is would not be read whole.
constexpr std::size_t LongestRecord = 16 * 1024 * 1024;

std::string Reason(int error) {
    return std::strerror(error);
}

// The user's home by the system's account, when HOME does not say.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return state;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/state";
}

// Makes each missing folder of the path, private to the user.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

bool IsTheUsersAlone(const struct stat& status) {
    return status.st_uid == geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The records' folder, open; -1 with the problem when it cannot be had.
int OpenRecordFolder(std::string& problem) {
    const std::string state = StateFolder();
    if (state.empty()) {
        problem = "no home folder is known for you";
        return -1;
    }
    const std::string folder = state + "/tarnwell";
    MakeFolders(folder);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        problem = "the folder \"" + folder + "\" cannot be opened: " + Reason(errno);
        return -1;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !IsTheUsersAlone(status)) {
        close(descriptor);
        problem = "the folder \"" + folder + "\" is not yours alone";
        return -1;
    }
    if ((status.st_mode & 077) != 0) {
        fchmod(descriptor, 0700); // what it holds is no one else's to read
    }
    return descriptor;
}

} // namespace

UserRecord ReadUserRecord(const std::string& name) {
    UserRecord record;
    const int folder = OpenRecordFolder(record.problem);
    if (folder < 0) {
        record.state = UserRecord::State::Unusable;
        return record;
    }
    const int file = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    close(folder);
    if (file < 0) {
        record.state = error == ENOENT ? UserRecord::State::Absent : UserRecord::State::Unusable;
        record.problem = Reason(error);
        return record;
    }
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || !IsTheUsersAlone(status) ||
        static_cast<std::size_t>(status.st_size) > LongestRecord) {
        close(file);
        record.state = UserRecord::State::Unusable;
        record.problem = "it is not a file of yours alone";
        return record;
    }
    record.state = UserRecord::State::Read;
    char block[65536];
    for (;;) {
        const ssize_t got = read(file, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            record.state = UserRecord::State::Unusable;
            record.problem = Reason(errno);
            break;
        }
        if (got == 0) {
            break;
        }
        record.bytes.append(block, static_cast<std::size_t>(got));
    }
    close(file);
    return record;
}

std::optional<std::string> WriteUserRecord(const std::string& name, const std::string& bytes) {
    std::string problem;
    const int folder = OpenRecordFolder(problem);
    if (folder < 0) {
        return problem;
    }
    std::random_device random;
    const std::string temporary =
        "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(random());
    const int file = openat(folder, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        problem = Reason(errno);
        close(folder);
        return problem;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            problem = Reason(errno);
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    if (problem.empty() && fsync(file) != 0) {
        problem = Reason(errno);
    }
    close(file);
    if (problem.empty() && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        problem = Reason(errno);
    }
    if (!problem.empty()) {
        unlinkat(folder, temporary.c_str(), 0);
    } else {
        fsync(folder);
    }
    close(folder);
    return problem.empty() ? std::nullopt : std::optional<std::string>(problem);
}
