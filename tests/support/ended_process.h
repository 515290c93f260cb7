#pragma once

#include <sys/wait.h>
#include <unistd.h>

// A process that has ended, and whose number nothing uses now.
inline pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}
