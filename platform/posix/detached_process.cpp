#include "platform/posix/detached_process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool ReadAll(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) {
        return false;
    }
    // Everything the children need is built here: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it with nothing written.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0) {
        // The middle child exits at once, so the program is adopted by init
        // and never lingers as our zombie.
        close(report[0]);
        pid_t program_pid = fork();
        if (program_pid == 0) {
            setsid();
            execvp(argv[0], argv.data());
            int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (program_pid < 0) {
            int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    bool failed = ReadAll(report[0], &error, sizeof error);
    close(report[0]);
    return !failed;
}
