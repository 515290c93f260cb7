#include "platform/win32/file_names.h"
#include "platform/win32/single_window.h"
#include "platform/win32/this_user.h"
#include "platform/win32/win32_desktop_runtime.h"
#include "tests/support/temporary_folder.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sddl.h>
#include <set>
#include <string>
#include <thread>
#include <windows.h>

namespace {

const auto NoFile = [] { return std::string(); };

// StartingGate: lets its starts through together, once all have come, as
// std::latch would; on a Windows event, since under Wine the C++ library's
// latch now and then never woke a waiter, which then never claimed.
class StartingGate {
public:
    explicit StartingGate(int starts)
        : waiting_(starts), open_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StartingGate() { CloseHandle(open_); }
    StartingGate(const StartingGate&) = delete;
    StartingGate& operator=(const StartingGate&) = delete;

    // Waits for the other starts, 10 s at most.
    void ArriveAndWait() {
        if (--waiting_ == 0) {
            SetEvent(open_);
        }
        WaitForSingleObject(open_, 10000);
    }

private:
    std::atomic<int> waiting_;
    HANDLE open_;
};

// The start that holds a catalogue, on a thread of its own: it claims it,
// and reads its messages only after a while, as a start still reading its
// catalogue does. Given go, it claims once go says so; without, it has
// claimed when made. A claim that does not return within its bound fails
// the test, and its thread is left behind rather than waited for.
class HoldingStart {
public:
    HoldingStart(const std::string& key, DWORD messagesAfterMilliseconds, bool hasWindow = true,
                 StartingGate* go = nullptr)
        : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_, key, messagesAfterMilliseconds, hasWindow, go] {
            if (go != nullptr) {
                go->ArriveAndWait();
            }
            Run(*state, key, messagesAfterMilliseconds, hasWindow);
        });
        if (go == nullptr) {
            Claim();
        }
    }
    ~HoldingStart() {
        state_->stop = true;
        if (state_->claim != Unclaimed) {
            thread_.join();
        } else {
            thread_.detach(); // it holds only what it shares with this start
        }
    }
    HoldingStart(const HoldingStart&) = delete;
    HoldingStart& operator=(const HoldingStart&) = delete;

    // What its claim gave, waiting for it.
    CatalogueClaim Claim() const {
        const DWORD started = GetTickCount();
        while (state_->claim == Unclaimed && GetTickCount() - started < ClaimWithinMilliseconds) {
            Sleep(1);
        }
        EXPECT_NE(state_->claim, Unclaimed)
            << "the holder's claim did not return within " << ClaimWithinMilliseconds << " ms";
        return state_->claim;
    }
    int TimesAsked() const { return state_->asked; }

private:
    static constexpr auto Unclaimed = static_cast<CatalogueClaim>(-1);
    static constexpr DWORD ClaimWithinMilliseconds = 10000; // a claim takes milliseconds

    struct State {
        std::atomic<CatalogueClaim> claim{Unclaimed};
        std::atomic<int> asked{0};
        std::atomic<bool> stop{false};
    };

    static void Run(State& state, const std::string& key, DWORD messagesAfterMilliseconds,
                    bool hasWindow) {
        SingleWindow holder(key, NoFile, [&state, hasWindow] {
            ++state.asked;
            return hasWindow;
        });
        state.claim = holder.Claim();
        Sleep(messagesAfterMilliseconds);
        while (!state.stop) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
        }
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

struct QuickStart {
    std::string name;
    DWORD messagesAfterMilliseconds; // from the holder's claim to its message loop
    bool hasWindow;                  // whether the holder has a window to bring
    CatalogueClaim later;            // what the later start is told
    int fewestAsked, mostAsked;      // how often the holder was asked meanwhile
};

void PrintTo(const QuickStart& c, std::ostream* out) {
    *out << c.name;
}

class SecondStart : public testing::TestWithParam<QuickStart> {};

// Two quick starts on one catalogue: the second is handed over to the first
// once the first reads its messages and has brought its window forward, and
// told apart from it when it does neither.
TEST_P(SecondStart, IsHandedOverOnlyWhenTheHolderBringsItsWindow) {
    const std::string key = "Tarnwell test quick starts " + GetParam().name;
    const HoldingStart holder(key, GetParam().messagesAfterMilliseconds, GetParam().hasWindow);
    ASSERT_EQ(holder.Claim(), CatalogueClaim::Granted);

    SingleWindow second(key, NoFile, [] { return true; });
    EXPECT_EQ(second.Claim(), GetParam().later);
    EXPECT_GE(holder.TimesAsked(), GetParam().fewestAsked);
    EXPECT_LE(holder.TimesAsked(), GetParam().mostAsked);
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondStart,
                         testing::Values(QuickStart{.name = "reading_its_messages",
                                                    .messagesAfterMilliseconds = 0,
                                                    .hasWindow = true,
                                                    .later = CatalogueClaim::HandedOver,
                                                    .fewestAsked = 1,
                                                    .mostAsked = 1},
                                         QuickStart{.name = "reading_them_meanwhile",
                                                    .messagesAfterMilliseconds = 300,
                                                    .hasWindow = true,
                                                    .later = CatalogueClaim::HandedOver,
                                                    .fewestAsked = 1,
                                                    .mostAsked = 1},
                                         QuickStart{.name = "reading_none_while_asked",
                                                    .messagesAfterMilliseconds = 4000,
                                                    .hasWindow = true,
                                                    .later = CatalogueClaim::Unanswered,
                                                    .fewestAsked = 0,
                                                    .mostAsked = 0},
                                         // Asked again while the later start waits.
                                         QuickStart{.name = "with_no_window_to_bring",
                                                    .messagesAfterMilliseconds = 0,
                                                    .hasWindow = false,
                                                    .later = CatalogueClaim::Unanswered,
                                                    .fewestAsked = 1,
                                                    .mostAsked = std::numeric_limits<int>::max()}));

// Two starts at the same moment: whichever loses the race to the name finds
// the winner perhaps without its answering window yet, asks again, and is
// handed over to it; neither is told that a window does not answer.
TEST(TwoStartsAtOnce, OneHoldsTheCatalogueAndTheOtherIsHandedOver) {
    for (int round = 0; round < 20; ++round) {
        const std::string key = "Tarnwell test race " + std::to_string(round);
        StartingGate go(2);
        const HoldingStart one(key, 0, true, &go);
        const HoldingStart two(key, 0, true, &go);
        const std::multiset<CatalogueClaim> claims{one.Claim(), two.Claim()};
        ASSERT_EQ(claims, (std::multiset<CatalogueClaim>{CatalogueClaim::Granted,
                                                         CatalogueClaim::HandedOver}))
            << "round " << round;
    }
}

struct HolderPair {
    std::string name;
    bool askedOneMadeFirst;
    DWORD otherMessagesAfterMilliseconds; // how long the other holder reads none
};

void PrintTo(const HolderPair& c, std::ostream* out) {
    *out << c.name;
}

class TwoHolders : public testing::TestWithParam<HolderPair> {};

// Of two windows on two catalogues, made in either order, only the one on
// the later start's catalogue is asked: the other, even busy, costs the
// later start nothing.
TEST_P(TwoHolders, OnlyTheOneOnTheSameCatalogueIsAsked) {
    const std::string askedKey = "Tarnwell test asked " + GetParam().name;
    const std::string otherKey = "Tarnwell test other " + GetParam().name;
    const DWORD busy = GetParam().otherMessagesAfterMilliseconds;
    std::unique_ptr<HoldingStart> asked;
    std::unique_ptr<HoldingStart> other;
    if (GetParam().askedOneMadeFirst) {
        asked = std::make_unique<HoldingStart>(askedKey, 0);
        other = std::make_unique<HoldingStart>(otherKey, busy);
    } else {
        other = std::make_unique<HoldingStart>(otherKey, busy);
        asked = std::make_unique<HoldingStart>(askedKey, 0);
    }

    SingleWindow later(askedKey, NoFile, [] { return true; });
    EXPECT_EQ(later.Claim(), CatalogueClaim::HandedOver);
    EXPECT_EQ(asked->TimesAsked(), 1);
    EXPECT_EQ(other->TimesAsked(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoHolders,
                         testing::Values(HolderPair{.name = "asked_one_first",
                                                    .askedOneMadeFirst = true,
                                                    .otherMessagesAfterMilliseconds = 0},
                                         HolderPair{.name = "other_first",
                                                    .askedOneMadeFirst = false,
                                                    .otherMessagesAfterMilliseconds = 0},
                                         HolderPair{.name = "busy_other_first",
                                                    .askedOneMadeFirst = false,
                                                    .otherMessagesAfterMilliseconds = 4000},
                                         HolderPair{.name = "busy_other_last",
                                                    .askedOneMadeFirst = true,
                                                    .otherMessagesAfterMilliseconds = 4000}));

// A mutex made by another user: the descriptor names the system as its
// owner.
class AnotherUsersMutex {
public:
    explicit AnotherUsersMutex(const std::string& name) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorA("O:SYD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                             &descriptor, nullptr);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        mutex_ = CreateMutexA(&attributes, FALSE, ("Local\\" + name).c_str());
        LocalFree(descriptor);
    }
    ~AnotherUsersMutex() { CloseHandle(mutex_); }
    AnotherUsersMutex(const AnotherUsersMutex&) = delete;
    AnotherUsersMutex& operator=(const AnotherUsersMutex&) = delete;

    HANDLE Handle() const { return mutex_; }

private:
    HANDLE mutex_ = nullptr;
};

struct Squat {
    std::string name;
    bool ofTheFile; // or of the catalogue's name
};

void PrintTo(const Squat& c, std::ostream* out) {
    *out << c.name;
}

class AnotherUser : public testing::TestWithParam<Squat> {};

// Another user who takes a name of a catalogue first, its file's or its
// name's, stops no start on it: the window opens, unguarded.
TEST_P(AnotherUser, WhoTakesTheGuardNamesFirstStopsNothing) {
    const std::string key = "Tarnwell test squatted " + GetParam().name;
    std::string fileKey = key + " file";
    const AnotherUsersMutex squatter(GetParam().ofTheFile ? fileKey : key);
    // Windows lets only a privileged process give what it makes another
    // owner; Wine lets anyone.
    if (squatter.Handle() == nullptr) {
        GTEST_SKIP() << "this user may not make an object another user owns";
    }
    if (IsThisUsersObject(squatter.Handle())) {
        GTEST_SKIP() << "the system here made the object this user's";
    }

    SingleWindow start(
        key, [&] { return fileKey; }, [] { return true; });
    EXPECT_EQ(start.Claim(), CatalogueClaim::Granted);
}

INSTANTIATE_TEST_SUITE_P(Names, AnotherUser,
                         testing::Values(Squat{.name = "catalogue_name", .ofTheFile = false},
                                         Squat{.name = "file", .ofTheFile = true}));

TEST(ThisUser, OwnsWhatThisProgramMakesAndRunsIt) {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\Tarnwell test own mutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(IsThisUsersObject(mutex));
    CloseHandle(mutex);
    EXPECT_TRUE(RunsAsThisUser(GetCurrentProcessId()));
}

} // namespace

namespace {

struct FolderPair {
    std::string name;
    bool sameFile; // the second folder's "ziplog.ini" a hard link to the first's
};

void PrintTo(const FolderPair& c, std::ostream* out) {
    *out << c.name;
}

class CatalogueFiles : public testing::TestWithParam<FolderPair> {};

// Each folder with a "ziplog.ini" of its own already there is a catalogue of
// its own, on the same volume; the same file from another folder is the
// same one. The guard names a catalogue by this identity besides its name.
TEST_P(CatalogueFiles, AreTwoCataloguesOnlyWhenTheyAreTwoFiles) {
    TemporaryFolder folder;
    std::filesystem::create_directory("first");
    std::filesystem::create_directory("second");
    WriteBytes("first/ziplog.ini", "ark\r\nA\r\na.zip\r\n");
    if (GetParam().sameFile) {
        std::filesystem::create_hard_link("first/ziplog.ini", "second/ziplog.ini");
    } else {
        WriteBytes("second/ziplog.ini", "ark\r\nB\r\nb.zip\r\n");
    }
    const std::string first = FileIdentity((folder.Path() / "first" / "ziplog.ini").string());
    const std::string second = FileIdentity((folder.Path() / "second" / "ziplog.ini").string());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first == second, GetParam().sameFile) << first << " and " << second;
}

INSTANTIATE_TEST_SUITE_P(Folders, CatalogueFiles,
                         testing::Values(FolderPair{.name = "two_files", .sameFile = false},
                                         FolderPair{.name = "one_file_by_a_hard_link",
                                                    .sameFile = true}));

} // namespace
