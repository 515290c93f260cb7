#include "platform/posix/file_names.h"
#include "platform/qt/guard_folder.h"
#include "platform/qt/single_window.h"
#include "platform/shared/catalogue_key.h"
#include "tests/qt/modal_answers.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/other_user.h"

#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <latch>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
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

// The keys of a user's window on the catalogue of the current folder, as
// anyone on the machine can work them out.
std::vector<std::string> GuardKeys(uid_t user = getuid()) {
    std::vector<std::string> keys;
    for (const std::string& identity : CatalogueIdentities("ziplog.ini")) {
        keys.push_back(CatalogueKey("Tarnwell", std::to_string(user), identity));
    }
    return keys;
}

// The plain paths of the sockets this user's guard listens on for these
// keys, as another user would have to name them.
std::vector<std::string> GuardSocketPaths(const std::vector<std::string>& keys) {
    const std::unique_ptr<GuardFolder> folder = GuardFolder::Open();
    std::vector<std::string> paths;
    if (folder == nullptr) {
        ADD_FAILURE() << "this user has no guard folder";
        return paths;
    }
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(folder->Descriptor()));
    for (const std::string& key : keys) {
        paths.push_back((path / folder->SocketName(key)).string());
    }
    return paths;
}

// A local socket: connected to a path, or listening on a name in the
// abstract namespace, where the guard listened once; -1 when it cannot be.
int GuardSocket(const std::string& name, bool abstractListening) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstractListening ? 1 : 0; // an abstract name begins with 0
    const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1 - offset);
    std::memcpy(address.sun_path + offset, name.data(), size);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + size);
    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    const int made = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ready = abstractListening ? bind(made, at, length) == 0 && listen(made, 8) == 0
                                         : connect(made, at, length) == 0;
    if (!ready) {
        close(made);
        return -1;
    }
    return made;
}

// Whether the guard's socket at this path takes a connection now.
bool TakesAConnection(const std::string& path) {
    const int connected = GuardSocket(path, false);
    close(connected);
    return connected >= 0;
}

// Waits, with the events of this process going on, for a child to end.
int ExitStatusOf(pid_t child) {
    int status = -1;
    const bool ended = QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                                       PatienceMilliseconds);
    if (!ended) {
        ADD_FAILURE() << "a child did not end within " << PatienceMilliseconds << " ms";
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RuntimeFolder {
    std::string name;
    std::optional<mode_t> mode; // none: $XDG_RUNTIME_DIR unset
    bool ownedByAnotherUser;
    mode_t cacheMode;          // of the user's cache folder
    bool strangerTakesTmpName; // another user made /tmp/tarnwell-UID first
    enum class Used { Runtime, Cache, None } used;
};

void PrintTo(const RuntimeFolder& c, std::ostream* out) {
    *out << c.name;
}

class GuardFolderIn : public testing::TestWithParam<RuntimeFolder> {};

// Sets a variable for as long as the object lives; none unsets it.
class Variable {
public:
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = std::getenv(name)) {
            kept_ = before;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~Variable() { kept_ ? setenv(name_, kept_->c_str(), 1) : unsetenv(name_); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* name_;
    std::optional<std::string> kept_;
};

// The guard lives in the user's runtime folder only when no one else may
// enter it; else in a private folder in the user's cache folder, never in
// /tmp, where another user could make its name first.
TEST_P(GuardFolderIn, IsAFolderOfTheUsersOwnThatNoOneElseCouldHaveMade) {
    const RuntimeFolder& c = GetParam();
    std::optional<OtherUser> owner;
    if (c.ownedByAnotherUser || c.strangerTakesTmpName) {
        owner.emplace("o");
        if (!owner->WhyNot().empty()) {
            GTEST_SKIP() << owner->WhyNot();
        }
    }
    TemporaryFolder scratch;
    const fs::path runtime = fs::current_path() / "runtime";
    const fs::path cache = fs::current_path() / "cache";
    const fs::path tmpName = "/tmp/tarnwell-" + std::to_string(getuid());
    if (c.mode) {
        fs::create_directory(runtime);
        ASSERT_EQ(chmod(runtime.c_str(), *c.mode), 0);
        if (c.ownedByAnotherUser) {
            ASSERT_EQ(chown(runtime.c_str(), owner->Uid(), owner->Gid()), 0);
        }
    }
    fs::create_directory(cache);
    ASSERT_EQ(chmod(cache.c_str(), c.cacheMode), 0);
    // Made before by an older Tarnwell, it is left as it is.
    const bool madeHere = c.strangerTakesTmpName && !fs::exists(tmpName);
    if (madeHere) {
        const pid_t child = owner->Start([&] { return mkdir(tmpName.c_str(), 0777) == 0 ? 0 : 1; });
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        chmod(tmpName.c_str(), 0777);
    }
    std::unique_ptr<GuardFolder> folder;
    {
        const Variable runtimeFolder("XDG_RUNTIME_DIR",
                                     c.mode ? std::optional<std::string>(runtime) : std::nullopt);
        const Variable cacheFolder("XDG_CACHE_HOME", cache.string());
        folder = GuardFolder::Open();
    }
    if (madeHere) {
        fs::remove(tmpName);
    }
    if (c.used == RuntimeFolder::Used::None) {
        EXPECT_EQ(folder, nullptr);
        return;
    }
    ASSERT_NE(folder, nullptr);
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(folder->Descriptor()));
    EXPECT_EQ(path, (c.used == RuntimeFolder::Used::Runtime ? runtime : cache) / "tarnwell");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, getuid());
}

using Used = RuntimeFolder::Used;

INSTANTIATE_TEST_SUITE_P(
    Folders, GuardFolderIn,
    testing::Values(RuntimeFolder{"private", 0700, false, 0700, false, Used::Runtime},
                    RuntimeFolder{"others_may_enter", 0711, false, 0700, false, Used::Cache},
                    RuntimeFolder{"others_may_write", 0777, false, 0755, false, Used::Cache},
                    RuntimeFolder{"another_users", 0700, true, 0700, false, Used::Cache},
                    RuntimeFolder{"none", std::nullopt, false, 0700, false, Used::Cache},
                    RuntimeFolder{"none_with_the_name_in_tmp_taken_by_another_user", std::nullopt,
                                  false, 0700, true, Used::Cache},
                    RuntimeFolder{"none_and_a_cache_folder_others_may_write", std::nullopt, false,
                                  0777, false, Used::None}));

// A file's number is used again once the file is gone: a window that still
// holds the number of its catalogue's old file, and does not answer (its
// event loop busy), stops no start on another catalogue's new file.
TEST(SingleWindowClaim, AHolderOfTheFilesNumberAloneThatDoesNotAnswerStopsNothing) {
    TemporaryFolder folder;
    // Numbers are used again here too: another test's window may still
    // hold this file's. A file whose number is taken is kept aside, so that
    // the next one gets another.
    std::unique_ptr<SingleWindow> stale;
    for (int tries = 0; stale == nullptr && tries < 10; ++tries) {
        if (tries > 0) {
            fs::rename("ziplog.ini", "taken" + std::to_string(tries));
        }
        WriteBytes("ziplog.ini", LoneLineEnds);
        const std::vector<std::string> keys = GuardKeys();
        ASSERT_EQ(keys.size(), 2u) << "the file's number, then its name";
        auto holder = std::make_unique<SingleWindow>(
            "test display", [key = keys.front()] { return std::vector<std::string>{key}; },
            [] { return true; });
        if (holder->Claim() == CatalogueClaim::Granted) {
            stale = std::move(holder);
        }
    }
    ASSERT_NE(stale, nullptr) << "every file's number here was taken";
    int argc = 0;
    QtDesktopRuntime runtime(argc, nullptr);
    EXPECT_EQ(runtime.ClaimCatalogue("Tarnwell", "ziplog.ini"), CatalogueClaim::Granted);
}

// A start that holds a catalogue, answering from the event loop of a thread
// of its own; hasWindow tells whether it has a window to bring forward. It
// claims once go says so, when one is given.
class HoldingThread {
public:
    HoldingThread(const std::string& key, bool hasWindow, std::latch* go = nullptr)
        : thread_(QThread::create([this, key, hasWindow, go] {
              SingleWindow holder(
                  "test display", [key] { return std::vector<std::string>{key}; },
                  [this, hasWindow] {
                      ++asked_;
                      return hasWindow;
                  });
              if (go != nullptr) {
                  go->arrive_and_wait();
              }
              claim_ = holder.Claim();
              QEventLoop().exec(); // until the thread is told to quit
          })) {
        thread_->start();
    }
    ~HoldingThread() {
        thread_->quit();
        thread_->wait();
    }
    HoldingThread(const HoldingThread&) = delete;
    HoldingThread& operator=(const HoldingThread&) = delete;

    // What its claim gave, waiting for it.
    CatalogueClaim Claim() const {
        const bool claimed =
            QTest::qWaitFor([this] { return claim_ != Unclaimed; }, PatienceMilliseconds);
        EXPECT_TRUE(claimed) << "a holding thread's claim did not return within "
                             << PatienceMilliseconds << " ms";
        return claim_;
    }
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

// Two starts at the same moment: whichever loses the race finds the winner
// perhaps not listening yet, asks again, and is handed over to it; neither
// is told that a window does not answer.
TEST(TwoStartsAtOnce, OneHoldsTheCatalogueAndTheOtherIsHandedOver) {
    for (int round = 0; round < 20; ++round) {
        const std::string key =
            "Tarnwell test race " + std::to_string(getpid()) + " " + std::to_string(round);
        std::latch go(2);
        const HoldingThread one(key, true, &go);
        const HoldingThread two(key, true, &go);
        const std::multiset<CatalogueClaim> claims{one.Claim(), two.Claim()};
        ASSERT_EQ(claims, (std::multiset<CatalogueClaim>{CatalogueClaim::Granted,
                                                         CatalogueClaim::HandedOver}))
            << "round " << round;
    }
}

// The window is found by names of its own user's: another user's start on
// the same catalogue works out other names, and is never handed over to it.
TEST_F(OpenCatalogue, IsFoundByItsOwnUsersNamesOnly) {
    // Once the window has followed its catalogue to the file its start-up
    // rewrite put in place.
    for (const std::string& path : GuardSocketPaths(GuardKeys())) {
        EXPECT_TRUE(BecomesTrue([&] { return TakesAConnection(path); }))
            << "nothing answers on " << path;
    }
    for (const std::string& path : GuardSocketPaths(GuardKeys(getuid() + 1))) {
        const int connected = GuardSocket(path, false);
        EXPECT_LT(connected, 0) << "the window answers on another user's name " << path;
        close(connected);
    }
}

// Waits for one byte a child sends through a pipe whose write end only the
// child holds: false at once when the child ends without sending it.
bool ChildSaysReady(int readEnd) {
    pollfd readable{readEnd, POLLIN, 0};
    char byte = 0;
    return poll(&readable, 1, PatienceMilliseconds) == 1 && read(readEnd, &byte, 1) == 1;
}

// Another user takes every name the guard listened on before (in the
// abstract namespace, which anyone may use) and tries those of the guard
// folder: the window opens, and a later start is still handed over to it.
TEST(AnotherUser, WhoTakesTheGuardNamesFirstDoesNotStopTheWindow) {
    const OtherUser stranger("s");
    if (!stranger.WhyNot().empty()) {
        GTEST_SKIP() << stranger.WhyNot();
    }
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", LoneLineEnds);
    const std::vector<std::string> keys = GuardKeys();
    const std::vector<std::string> paths = GuardSocketPaths(keys);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t squatter = stranger.Start([&] {
        close(ready[0]);
        for (const std::string& key : keys) {
            if (GuardSocket(key, true) < 0) {
                return 1;
            }
        }
        for (const std::string& path : paths) {
            if (mkdir(fs::path(path).parent_path().c_str(), 0777) == 0 ||
                mkdir(path.c_str(), 0777) == 0 || GuardSocket(path, false) >= 0) {
                return 1; // the guard folder let another user in
            }
        }
        const char taken = 'x';
        if (write(ready[1], &taken, 1) != 1) {
            return 1;
        }
        pause(); // holding every name until it is killed
        return 0;
    });
    close(ready[1]);
    const bool taken = ChildSaysReady(ready[0]);
    close(ready[0]);
    if (!taken) {
        kill(squatter, SIGKILL);
        waitpid(squatter, nullptr, 0);
        FAIL() << "the other user could not take the old names, or reached the guard folder";
    }

    Start program(folder.Path());
    EXPECT_TRUE(BecomesTrue([] { return ReadBytes("ziplog.ini") == Rewritten; }))
        << "the window did not load its catalogue";
    EXPECT_EQ(program.Process().state(), QProcess::Running);
    Start later(folder.Path());
    EXPECT_TRUE(later.Ends()) << "a later start was not handed over to the window";
    EXPECT_EQ(later.Process().exitCode(), 0);
    EXPECT_EQ(program.Process().state(), QProcess::Running);
    kill(squatter, SIGKILL);
    waitpid(squatter, nullptr, 0);
}

// Another user cannot reach the sockets of the guard, so no request of
// theirs is ever answered.
TEST_F(OpenCatalogue, ARequestFromAnotherUserCannotReachTheWindow) {
    const OtherUser stranger("s");
    if (!stranger.WhyNot().empty()) {
        GTEST_SKIP() << stranger.WhyNot();
    }
    const std::vector<std::string> paths = GuardSocketPaths(GuardKeys());
    ASSERT_TRUE(BecomesTrue([&] { return TakesAConnection(paths.front()); }))
        << "the window does not listen";

    // 0 when no socket could be reached, 1 when one could.
    const pid_t asking = stranger.Start([&] {
        int reached = 0;
        for (const std::string& path : paths) {
            const int holder = GuardSocket(path, false);
            reached |= holder >= 0 ? 1 : 0;
            close(holder);
        }
        return reached;
    });
    EXPECT_EQ(ExitStatusOf(asking), 0) << "another user reached the window";
}

// Another user's processes that try to connect to the guard, as fast as
// they can, reach nothing and keep the window from nothing: "Close" ends it
// while they go on.
TEST_F(OpenCatalogue, FloodedByAnotherUserStillClosesAtOnce) {
    const OtherUser stranger("f");
    if (!stranger.WhyNot().empty()) {
        GTEST_SKIP() << stranger.WhyNot();
    }
    const std::vector<std::string> paths = GuardSocketPaths(GuardKeys());
    ASSERT_TRUE(BecomesTrue([&] { return TakesAConnection(paths.front()); }))
        << "the window does not listen";

    // Each floods until the write end closes, asking as a later start on
    // this display does; it ends 0 when it reached no socket, 1 when it did,
    // and 3 when it had to stop on its own first.
    const std::string request = QGuiApplication::platformName().toStdString() + "\n";
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    const auto flood = [&] {
        close(stop[1]);
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int reached = 0;
        for (;;) {
            pollfd stopped{stop[0], POLLIN, 0};
            if (poll(&stopped, 1, 0) != 0) {
                return reached;
            }
            if (std::chrono::steady_clock::now() > giveUpAt) {
                return 3;
            }
            for (const std::string& path : paths) {
                const int connected = GuardSocket(path, false);
                reached |= connected >= 0 ? 1 : 0;
                (void)!write(connected, request.data(), request.size());
                close(connected);
            }
        }
    };
    std::vector<pid_t> flooders(4);
    for (pid_t& flooder : flooders) {
        flooder = stranger.Start(flood);
    }
    close(stop[0]);

    QObject timers;
    QTimer::singleShot(100, &timers,
                       [this] { QTest::mouseClick(&Control("Command4"), Qt::LeftButton); });
    QTimer::singleShot(PatienceMilliseconds, &timers, [] { QApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0) << "Close did not end the window";
    close(stop[1]);
    for (const pid_t flooder : flooders) {
        EXPECT_EQ(ExitStatusOf(flooder), 0)
            << "1: another user reached the window; 3: it closed only once the flood was over";
    }
}

// However many later starts of this user wait at once, the window answers a
// few of them at a time, and its other events have their turn meanwhile:
// "Close" ends it while most still wait.
TEST_F(OpenCatalogue, ClosesWhileLaterStartsWait) {
    const std::vector<std::string> paths = GuardSocketPaths(GuardKeys());
    const std::string request = QGuiApplication::platformName().toStdString() + "\n";
    std::vector<int> waiting;
    for (int made = 0; made < 200; ++made) {
        const int later = GuardSocket(paths.back(), false);
        ASSERT_GE(later, 0) << "the window does not listen";
        ASSERT_EQ(write(later, request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
        waiting.push_back(later);
    }

    QObject timers;
    QTimer::singleShot(0, &timers,
                       [this] { QTest::mouseClick(&Control("Command4"), Qt::LeftButton); });
    QTimer::singleShot(PatienceMilliseconds, &timers, [] { QApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0) << "Close did not end the window";
    int unanswered = 0;
    for (const int later : waiting) {
        char reply[64];
        unanswered += recv(later, reply, sizeof reply, MSG_DONTWAIT) < 0 ? 1 : 0;
        close(later);
    }
    EXPECT_GT(unanswered, 0) << "the window answered every waiting start before it closed";
}

// A start killed without a chance to clean up leaves its socket file in the
// guard folder; the next start holds the catalogue all the same, and a
// later one is handed over to it.
TEST(KilledStart, LeavesNothingThatStopsTheNext) {
    TemporaryFolder folder;
    for (int start = 0; start < 2; ++start) {
        WriteBytes("ziplog.ini", LoneLineEnds);
        Start program(folder.Path());
        ASSERT_TRUE(BecomesTrue([] { return ReadBytes("ziplog.ini") == Rewritten; }))
            << "start " << start;
        const std::vector<std::string> paths = GuardSocketPaths(GuardKeys());
        for (const std::string& path : paths) {
            EXPECT_TRUE(BecomesTrue([&] { return TakesAConnection(path); }))
                << "start " << start << " does not listen on " << path;
        }
        Start later(folder.Path());
        EXPECT_TRUE(later.Ends()) << "start " << start << " did not hand a later one over";
        EXPECT_EQ(later.Process().exitCode(), 0) << "start " << start;
        program.Kill();
        EXPECT_TRUE(fs::exists(paths.back())) << "the killed start left no socket file";
        EXPECT_EQ(FolderListing("."), "ziplog.ini\n");
    }
}

} // namespace
