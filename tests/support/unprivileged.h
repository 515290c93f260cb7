#pragma once

#include <functional>

#ifdef _WIN32

// Windows keeps a read-only attribute that binds administrators too: the
// body runs as it is.
inline void AsUnprivilegedUser(const std::function<void()>& body) {
    body();
}

#else

#include "tests/support/nobody.h"

#include <cstdio>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a test's body where permission bits apply. Root passes them all, so
// under root the body runs in a child process that has become the user
// "nobody" and owns the current folder; its failures are reported there and
// fail the test here.
inline void AsUnprivilegedUser(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const Nobody nobody;
        if (chown(".", nobody.user, nobody.group) != 0 || setgroups(0, nullptr) != 0 ||
            setgid(nobody.group) != 0 || setuid(nobody.user) != 0) {
            std::printf("could not become the user nobody\n");
            _exit(2);
        }
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "failed as the user nobody, as told above";
}

#endif
