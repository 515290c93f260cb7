#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a command that changes the machine's accounts (useradd, groupdel...),
// which waits for a lock that other tests may hold: asked again then, for a
// few seconds at most. True when it succeeded.
inline bool ChangeAccounts(const std::string& command) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) {
            return true;
        }
        usleep(250000);
    }
    return false;
}

// A real user of this machine, made with useradd for a test and removed with
// userdel after it, to try what another local account can do. That changes
// the machine, so it is made only where asked for (TARNWELL_MACHINE_TESTS=1,
// as `make test MACHINE_TESTS=1` and CI set it), and only root can make one;
// a test without it is skipped, saying so.
class OtherUser {
public:
    explicit OtherUser(const std::string& role) {
        if (!Asked() || geteuid() != 0) {
            return;
        }
        static int made = 0;
        const std::string name =
            "tw" + role + std::to_string(getpid()) + "x" + std::to_string(++made);
        made_ = ChangeAccounts("useradd -M -N -s /usr/sbin/nologin " + name);
        const passwd* entry = made_ ? getpwnam(name.c_str()) : nullptr;
        if (entry != nullptr) {
            name_ = name;
            uid_ = entry->pw_uid;
            gid_ = entry->pw_gid;
        }
    }
    ~OtherUser() {
        if (made_) {
            ChangeAccounts("userdel " + name_);
        }
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Why a test cannot run, or empty when the user is there.
    std::string WhyNot() const {
        if (!Asked()) {
            return "it adds a system user; as root, on a machine meant for it, make test "
                   "MACHINE_TESTS=1 runs it";
        }
        if (geteuid() != 0) {
            return "only root can make a second user with useradd";
        }
        return uid_ == 0 ? "useradd could not make a user" : "";
    }
    const std::string& Name() const { return name_; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }

    // Starts body in a child process running as this user, in the user's own
    // group or the one given, and in the others given besides; its result is
    // the child's exit status.
    pid_t Start(const std::function<int()>& body, std::optional<gid_t> group = std::nullopt,
                const std::vector<gid_t>& alsoIn = {}) const {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            if (setgroups(alsoIn.size(), alsoIn.data()) != 0 || setgid(group.value_or(gid_)) != 0 ||
                setuid(uid_) != 0) {
                std::printf("could not become the user %s\n", name_.c_str());
                _exit(2);
            }
            const int status = body();
            std::fflush(stdout);
            _exit(status);
        }
        return child;
    }

    // Runs a test's body as this user, as Start does; its failures are told
    // there and fail the test here, and so does a body that does not end in time.
    void Run(const std::function<void()>& body, std::optional<gid_t> group = std::nullopt,
             const std::vector<gid_t>& alsoIn = {}) const {
        const pid_t child = Start(
            [&] {
                body();
                return testing::Test::HasFailure() ? 1 : 0;
            },
            group, alsoIn);
        ASSERT_GE(child, 0);
        int status = 0;
        bool ended = false;
        for (int waited = 0; !ended && waited < BodyWithinMilliseconds; waited += 10) {
            ended = waitpid(child, &status, WNOHANG) != 0;
            if (!ended) {
                usleep(10000);
            }
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the body run as the user " << name_ << " did not end within "
                          << BodyWithinMilliseconds << " ms";
            return;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "failed as the user " << name_ << ", as told above";
    }

private:
    static constexpr int BodyWithinMilliseconds = 50000;
    static bool Asked() {
        const char* asked = std::getenv("TARNWELL_MACHINE_TESTS");
        return asked != nullptr && std::string(asked) == "1";
    }

    bool made_ = false;
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};
