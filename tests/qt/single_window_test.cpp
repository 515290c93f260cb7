#include "platform/posix/file_names.h"
#include "platform/qt/single_window.h"
#include "platform/shared/catalogue_key.h"
#include "tests/qt/modal_answers.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/other_user.h"

#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

namespace fs = std::filesystem;

// A zip log not in the form the program writes: a start that gets as far as
// loading it rewrites it with CR LF.
const std::string LoneLineEnds = "ark\nA\na.zip\n";
const std::string Rewritten = "ark\r\nA\r\na.zip\r\n";

constexpr int PatienceMilliseconds = 20000;

// The real program, started in a folder, headless.
class Start {
public:
    explicit Start(const fs::path& folder) {
        process_.setProgram(TARNWELL_PROGRAM);
        process_.setWorkingDirectory(QString::fromStdString(folder.string()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.start();
        process_.waitForStarted();
    }
    ~Start() {
        process_.kill();
        process_.waitForFinished();
    }

    // Waits while the events of this process go on, so that the window shown
    // here can answer the start.
    bool Ends() {
        return QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; },
                               PatienceMilliseconds);
    }
    void Kill() {
        process_.kill();
        process_.waitForFinished();
    }
    QProcess& Process() { return process_; }

private:
    QProcess process_;
};

bool BecomesTrue(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, PatienceMilliseconds);
}

// This test's own window holds the catalogue of the current folder, as the
// first start of the program would.
class OpenCatalogue : public RealWindow {
protected:
    void PrepareFolder() override {
        WriteBytes("ziplog.ini", LoneLineEnds);
        ASSERT_EQ(runtime.ClaimCatalogue("Tarnwell", "ziplog.ini"), CatalogueClaim::Granted);
    }
    fs::path Beside(const char* name) { return folder.Path().parent_path() / ToUnique(name); }
    std::string ToUnique(const char* name) {
        return folder.Path().filename().string() + "-" + name;
    }
    void TearDown() override {
        for (const fs::path& made : madeBeside) {
            fs::remove_all(made);
        }
    }
    std::vector<fs::path> madeBeside;
};

struct SecondStart {
    std::string name;
    // Where the second start runs, reaching the same file another way.
    std::function<fs::path(const fs::path& first, const fs::path& scratch)> folderOf;
};

void PrintTo(const SecondStart& c, std::ostream* out) {
    *out << c.name;
}

const SecondStart SameCatalogue[] = {
    {.name = "the_same_folder",
     .folderOf = [](const fs::path& first, const fs::path&) { return first; }},
    {.name = "a_link_to_the_file_from_another_folder",
     .folderOf =
         [](const fs::path& first, const fs::path& scratch) {
             fs::create_directory(scratch);
             fs::create_symlink(first / "ziplog.ini", scratch / "ziplog.ini");
             return scratch;
         }},
    {.name = "a_hard_link_from_another_folder",
     .folderOf =
         [](const fs::path& first, const fs::path& scratch) {
             fs::create_directory(scratch);
             fs::create_hard_link(first / "ziplog.ini", scratch / "ziplog.ini");
             return scratch;
         }},
    {.name = "a_linked_folder_and_dot_dot",
     .folderOf =
         [](const fs::path& first, const fs::path& scratch) {
             fs::create_directory(scratch);
             fs::create_directory_symlink(first, scratch / "alias");
             fs::create_directory(first / "inner");
             return scratch / "alias" / "inner" / "..";
         }},
};

class SecondStartOnTheSameCatalogue : public OpenCatalogue,
                                      public testing::WithParamInterface<SecondStart> {};

TEST_P(SecondStartOnTheSameCatalogue, BringsTheOpenWindowForwardAndEndsHavingDoneNothing) {
    const fs::path scratch = Beside("second");
    madeBeside.push_back(scratch);
    const fs::path secondFolder = GetParam().folderOf(folder.Path(), scratch);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(BecomesTrue([&] { return QApplication::activeWindow() == &elsewhere; }));
    const std::string listing = FolderListing(".");

    Start second(secondFolder);
    ASSERT_TRUE(second.Ends());
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_EQ(second.Process().readAll(), "");
    EXPECT_TRUE(BecomesTrue([&] { return QApplication::activeWindow() == &Window(); }));
    EXPECT_EQ(FolderListing("."), listing);
    EXPECT_EQ(ReadBytes("ziplog.ini"), Rewritten) << "as the window here wrote it at start";

    ModalAnswers answers({ModalAnswers::Typed("b.zip"), ModalAnswers::Typed("B")});
    QTest::mouseClick(&Control("Command1"), Qt::LeftButton);
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, SecondStartOnTheSameCatalogue, testing::ValuesIn(SameCatalogue));

TEST_F(OpenCatalogue, BringsTheWindowBackWhenItWasMinimised) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    Window().showMinimized();
    ASSERT_TRUE(BecomesTrue([&] { return Window().isMinimized(); }));

    Start second(folder.Path());
    ASSERT_TRUE(second.Ends());
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(BecomesTrue(
        [&] { return !Window().isMinimized() && QApplication::activeWindow() == &Window(); }));
}

// The window comes back from a minimise by itself; a prompt open in it comes
// back at the next start.
TEST_F(OpenCatalogue, BringsItsPromptBackWhenThePromptWasMinimised) {
    // Expected, and left open: a plain dialog is no box that it answers.
    ModalAnswers expected({ModalAnswers::Kept()});
    QDialog prompt(&Window());
    prompt.setModal(true);
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt));
    prompt.showMinimized();
    ASSERT_TRUE(BecomesTrue([&] { return prompt.isMinimized(); }));

    Start second(folder.Path());
    ASSERT_TRUE(second.Ends());
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(BecomesTrue(
        [&] { return !prompt.isMinimized() && QApplication::activeWindow() == &prompt; }));
}

TEST_F(OpenCatalogue, AStartInAnotherFolderOpensItsOwnWindow) {
    const fs::path other = Beside("other");
    madeBeside.push_back(other);
    fs::create_directory(other);
    WriteBytes(other / "ziplog.ini", LoneLineEnds);

    Start second(other);
    EXPECT_TRUE(BecomesTrue([&] { return ReadBytes(other / "ziplog.ini") == Rewritten; }));
    EXPECT_EQ(second.Process().state(), QProcess::Running);
}

TEST_F(OpenCatalogue, AHolderThatDoesNotAnswerIsToldApart) {
    // The window here answers only from its event loop, which does not run
    // while this second claim waits.
    int argc = 0;
    QtDesktopRuntime second(argc, nullptr);
    EXPECT_EQ(second.ClaimCatalogue("Tarnwell", "ziplog.ini"), CatalogueClaim::Unanswered);
}

// The names by which a user's window on the catalogue of the current folder
// is found, as anyone on the machine can work them out.
std::vector<std::string> GuardNames(uid_t user = getuid()) {
    std::vector<std::string> names;
    for (const std::string& identity : CatalogueIdentities("ziplog.ini")) {
        names.push_back(CatalogueKey("Tarnwell", std::to_string(user), identity));
    }
    return names;
}

// A local socket on a name in the abstract namespace: listening, or connected.
int GuardSocket(const std::string& name, bool listening) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), size);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    const int made = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ready = listening ? bind(made, at, length) == 0 && listen(made, 8) == 0
                                 : connect(made, at, length) == 0;
    if (!ready) {
        close(made);
        return -1;
    }
    return made;
}

// Waits, with the events of this process going on, for a child to end.
int ExitStatusOf(pid_t child) {
    int status = -1;
    const bool ended = QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                                       PatienceMilliseconds);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file's number is used again once the file is gone: a window that still
// listens on the number of its catalogue's old file, and does not answer
// (its event loop busy), stops no start on another catalogue's new file.
TEST(SingleWindowClaim, AHolderOfTheFilesNumberAloneThatDoesNotAnswerStopsNothing) {
    TemporaryFolder folder;
    // Numbers are used again here too: another test's window may still be
    // listening on this file's. A file whose number is taken is kept aside,
    // so that the next one gets another.
    int stale = -1;
    for (int tries = 0; stale < 0 && tries < 10; ++tries) {
        if (tries > 0) {
            fs::rename("ziplog.ini", "taken" + std::to_string(tries));
        }
        WriteBytes("ziplog.ini", LoneLineEnds);
        const std::vector<std::string> names = GuardNames();
        ASSERT_EQ(names.size(), 2u) << "the file's number, then its name";
        stale = GuardSocket(names.front(), true);
    }
    ASSERT_GE(stale, 0) << "every file's number here was taken";
    int argc = 0;
    QtDesktopRuntime runtime(argc, nullptr);
    EXPECT_EQ(runtime.ClaimCatalogue("Tarnwell", "ziplog.ini"), CatalogueClaim::Granted);
    close(stale);
}

// A start that holds a catalogue, answering from the event loop of a thread
// of its own; hasWindow tells whether it has a window to bring forward.
class HoldingThread {
public:
    HoldingThread(const std::string& key, bool hasWindow)
        : thread_(QThread::create([this, key, hasWindow] {
              SingleWindow holder(
                  "test display", [key] { return std::vector<std::string>{key}; },
                  [this, hasWindow] {
                      ++asked_;
                      return hasWindow;
                  });
              claim_ = holder.Claim();
              QEventLoop().exec(); // until the thread is told to quit
          })) {
        thread_->start();
        while (claim_ == Unclaimed) {
            QThread::msleep(1);
        }
    }
    ~HoldingThread() {
        thread_->quit();
        thread_->wait();
    }
    HoldingThread(const HoldingThread&) = delete;
    HoldingThread& operator=(const HoldingThread&) = delete;

    CatalogueClaim Claim() const { return claim_; }
    int TimesAsked() const { return asked_; }

private:
    static constexpr auto Unclaimed = static_cast<CatalogueClaim>(-1);

    std::atomic<CatalogueClaim> claim_{Unclaimed};
    std::atomic<int> asked_{0};
    std::unique_ptr<QThread> thread_;
};

struct HolderCase {
    std::string name;
    bool hasWindow;
    CatalogueClaim later; // what a later start is told
};

void PrintTo(const HolderCase& c, std::ostream* out) {
    *out << c.name;
}

class LaterStart : public testing::TestWithParam<HolderCase> {};

// A later start is handed over only when the holder had a window to bring
// forward; a holder with none is told apart.
TEST_P(LaterStart, IsHandedOverOnlyWhenTheHolderBringsItsWindow) {
    const std::string key =
        "Tarnwell test holder " + std::to_string(getpid()) + " " + GetParam().name;
    const HoldingThread holder(key, GetParam().hasWindow);
    ASSERT_EQ(holder.Claim(), CatalogueClaim::Granted);

    SingleWindow later(
        "test display", [key] { return std::vector<std::string>{key}; }, [] { return true; });
    EXPECT_EQ(later.Claim(), GetParam().later);
    EXPECT_EQ(holder.TimesAsked(), 1);
}

INSTANTIATE_TEST_SUITE_P(Holders, LaterStart,
                         testing::Values(HolderCase{.name = "with_a_window",
                                                    .hasWindow = true,
                                                    .later = CatalogueClaim::HandedOver},
                                         HolderCase{.name = "with_no_window_to_bring",
                                                    .hasWindow = false,
                                                    .later = CatalogueClaim::Unanswered}));

// The window is found by names of its own user's: another user's start on
// the same catalogue works out other names, and is never handed over to it.
TEST_F(OpenCatalogue, IsFoundByItsOwnUsersNamesOnly) {
    // Once the window has followed its catalogue to the file its start-up
    // rewrite put in place.
    for (const std::string& name : GuardNames()) {
        EXPECT_TRUE(BecomesTrue([&] {
            const int connected = GuardSocket(name, false);
            close(connected);
            return connected >= 0;
        })) << "nothing answers on "
            << name;
    }
    for (const std::string& name : GuardNames(getuid() + 1)) {
        const int connected = GuardSocket(name, false);
        EXPECT_LT(connected, 0) << "the window answers on another user's name " << name;
        close(connected);
    }
}

TEST(AnotherUser, WhoTakesTheGuardNamesFirstDoesNotStopTheWindow) {
    const OtherUser stranger("s");
    if (!stranger.WhyNot().empty()) {
        GTEST_SKIP() << stranger.WhyNot();
    }
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", LoneLineEnds);
    const std::vector<std::string> names = GuardNames();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t squatter = stranger.Start([&] {
        for (const std::string& name : names) {
            if (GuardSocket(name, true) < 0) {
                return 1;
            }
        }
        const char taken = 'x';
        if (write(ready[1], &taken, 1) != 1) {
            return 1;
        }
        pause(); // holding every name until it is killed
        return 0;
    });
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1) << "the other user could not take the names";

    Start program(folder.Path());
    EXPECT_TRUE(BecomesTrue([] { return ReadBytes("ziplog.ini") == Rewritten; }))
        << "the window did not load its catalogue";
    EXPECT_EQ(program.Process().state(), QProcess::Running);
    kill(squatter, SIGKILL);
    waitpid(squatter, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(OpenCatalogue, ARequestFromAnotherUserIsNotAnswered) {
    const OtherUser stranger("s");
    if (!stranger.WhyNot().empty()) {
        GTEST_SKIP() << stranger.WhyNot();
    }
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(BecomesTrue([&] { return QApplication::activeWindow() == &elsewhere; }));
    const std::vector<std::string> names = GuardNames();

    // Asks as a later start of this user on this display would; 0 when no
    // name answered, 1 when one did.
    const pid_t asking = stranger.Start([&] {
        int answered = 0;
        for (const std::string& name : names) {
            const int holder = GuardSocket(name, false);
            if (holder < 0) {
                continue;
            }
            const std::string request = QGuiApplication::platformName().toStdString() + "\n";
            (void)!write(holder, request.data(), request.size());
            char reply[64];
            answered |= read(holder, reply, sizeof reply) > 0 ? 1 : 0;
            close(holder);
        }
        return answered;
    });
    EXPECT_EQ(ExitStatusOf(asking), 0) << "the window answered another user";
    QTest::qWait(300); // time for a window brought forward to become active
    EXPECT_EQ(QApplication::activeWindow(), &elsewhere) << "the window came forward";
}

TEST(KilledStart, LeavesNothingThatStopsTheNext) {
    TemporaryFolder folder;
    const std::string listing = FolderListing(".");
    for (int start = 0; start < 2; ++start) {
        WriteBytes("ziplog.ini", LoneLineEnds);
        Start program(folder.Path());
        ASSERT_TRUE(BecomesTrue([] { return ReadBytes("ziplog.ini") == Rewritten; }))
            << "start " << start;
        program.Kill();
        EXPECT_EQ(FolderListing("."), "ziplog.ini\n");
    }
}

} // namespace
