// What another user who may write the folder can do by putting a pipe where
// "ziplog.ini" stands, again and again, while Tarnwell starts or saves.
#include "tests/support/form_in_folder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string Log = "ark\r\nA\r\na.zip\r\n";

// A process that swaps "ziplog.ini" and a pipe in one step, over and over,
// while it is let run. It is swapping once it is made.
class Swapper {
public:
    Swapper() {
        int started[2];
        EXPECT_EQ(pipe(started), 0);
        process_ = fork();
        if (process_ == 0) {
            // Ends with the process that made it, even one stopped mid-test.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(started[0]);
            for (bool told = false;; told = true) {
                if (renameat2(AT_FDCWD, "ziplog.ini", AT_FDCWD, "pipe", RENAME_EXCHANGE) != 0) {
                    _exit(1);
                }
                if (!told) {
                    close(started[1]);
                }
            }
        }
        close(started[1]);
        char ignored = 0;
        // Ends at the first swap or when the swapper fails, whichever comes.
        EXPECT_EQ(read(started[0], &ignored, 1), 0);
        close(started[0]);
    }
    ~Swapper() {
        kill(process_, SIGKILL);
        waitpid(process_, nullptr, 0);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    // Stops the swaps, and returns once they have stopped; false when the
    // swapper had ended, unable to swap.
    bool Pause() {
        kill(process_, SIGSTOP);
        int status = 0;
        return waitpid(process_, &status, WUNTRACED) == process_ && WIFSTOPPED(status);
    }
    void Resume() { kill(process_, SIGCONT); }

private:
    pid_t process_;
};

// Runs body in a child process, one try after another, and waits for each
// try to end, a few seconds at most; true when every try ended well in
// time. A try still running then is stopped and reported.
bool EachTryEndsWithin(std::chrono::seconds limit, int tries, const std::string& what,
                       const std::function<void()>& body) {
    int ended[2];
    EXPECT_EQ(pipe(ended), 0);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(ended[0]);
        for (int tried = 0; tried < tries && !testing::Test::HasFailure(); ++tried) {
            body();
            const char mark = 'x';
            if (write(ended[1], &mark, 1) != 1) {
                _exit(1);
            }
        }
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    close(ended[1]);
    bool inTime = true;
    for (int tried = 0; tried < tries && inTime; ++tried) {
        pollfd watch{ended[0], POLLIN, 0};
        char mark = 0;
        inTime = poll(&watch, 1, static_cast<int>(limit.count() * 1000)) == 1 &&
                 read(ended[0], &mark, 1) == 1;
        if (!inTime) {
            ADD_FAILURE() << what << ": try " << tried + 1 << " did not end within "
                          << limit.count() << " s (or failed, as told above)";
        }
    }
    close(ended[0]);
    if (!inTime) {
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const bool well = inTime && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(!inTime || well) << what << ": as told above";
    return well;
}

struct SwappedAt {
    std::string name;
    std::function<void(FormOnRealFiles&)> before; // before the swaps begin
    std::function<void(FormOnRealFiles&)> act;
};

void PrintTo(const SwappedAt& c, std::ostream* out) {
    *out << c.name;
}

const SwappedAt SwapMoments[] = {
    {.name = "start",
     .before = [](FormOnRealFiles&) {},
     .act =
         [](FormOnRealFiles& f) {
             f.form.Form_Load();
             // The list as read, or the file refused as unreadable.
             const bool shown = f.runtime.rows == std::vector<std::string>{"A"};
             const bool refused =
                 !f.runtime.messages.empty() &&
                 f.runtime.messages[0].find("could not be read") != std::string::npos;
             EXPECT_TRUE(shown || refused);
         }},
    {.name = "delete",
     .before = [](FormOnRealFiles& f) { f.form.Form_Load(); },
     .act =
         [](FormOnRealFiles& f) {
             f.runtime.selectedRow = 0;
             f.runtime.yesOrNoAnswers = {true};
             f.form.Command2_Click();
             EXPECT_THAT(f.runtime.rows, testing::IsEmpty());
         }},
    {.name = "add_after_an_outside_change",
     .before =
         [](FormOnRealFiles& f) {
             f.form.Form_Load();
             // Edited since it was read: the save reads it to keep it as a backup.
             WriteBytes("ziplog.ini", "ark\r\nB\r\nb.zip\r\n");
         },
     .act =
         [](FormOnRealFiles& f) {
             f.runtime.answers = {"c.zip", "C"};
             f.form.Command1_Click();
             EXPECT_EQ(f.runtime.rows.size(), 2u);
         }},
};

class PipeSwappedIn : public testing::TestWithParam<SwappedAt>, protected FreshFolder {};

TEST_P(PipeSwappedIn, NeverHoldsTheProgram) {
    const SwappedAt& c = GetParam();
    // Made by the first try, in the process that runs them; paused between
    // tries, while the folder is made anew.
    std::optional<Swapper> swapper;
    // Enough tries that an open which would wait on the pipe is met many times.
    EachTryEndsWithin(std::chrono::seconds(5), 1000, "the " + c.name + " with a pipe swapped in",
                      [&] {
                          for (const auto& entry : fs::directory_iterator(".")) {
                              fs::remove_all(entry.path());
                          }
                          WriteBytes("ziplog.ini", Log);
                          EXPECT_EQ(mkfifo("pipe", 0600), 0);
                          FormOnRealFiles f;
                          c.before(f);
                          if (swapper) {
                              swapper->Resume();
                          } else {
                              swapper.emplace();
                          }
                          c.act(f);
                          EXPECT_TRUE(swapper->Pause()) << "the swapper could not swap the names";
                      });
}

INSTANTIATE_TEST_SUITE_P(Moments, PipeSwappedIn, testing::ValuesIn(SwapMoments));

} // namespace
