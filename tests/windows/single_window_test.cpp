#include "platform/win32/single_window.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <windows.h>

namespace {

const auto NoFile = [] { return std::string(); };

// The start that holds the catalogue, on a thread of its own: it claims
// it, and reads its messages only after a while, as a start still reading
// its catalogue does.
class HoldingStart {
public:
    HoldingStart(const std::string& key, DWORD messagesAfterMilliseconds)
        : thread_([this, key, messagesAfterMilliseconds] { Run(key, messagesAfterMilliseconds); }) {
        while (claim_ == Unclaimed) {
            Sleep(1);
        }
    }
    ~HoldingStart() {
        stop_ = true;
        thread_.join();
    }
    HoldingStart(const HoldingStart&) = delete;
    HoldingStart& operator=(const HoldingStart&) = delete;

    CatalogueClaim Claim() const { return claim_; }
    int TimesBroughtToFront() const { return broughtToFront_; }

private:
    static constexpr auto Unclaimed = static_cast<CatalogueClaim>(-1);

    void Run(const std::string& key, DWORD messagesAfterMilliseconds) {
        SingleWindow holder(key, NoFile, [this] { ++broughtToFront_; });
        claim_ = holder.Claim();
        Sleep(messagesAfterMilliseconds);
        while (!stop_) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
        }
    }

    std::atomic<CatalogueClaim> claim_{Unclaimed};
    std::atomic<int> broughtToFront_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct QuickStart {
    std::string name;
    DWORD messagesAfterMilliseconds; // from the holder's claim to its message loop
};

void PrintTo(const QuickStart& c, std::ostream* out) {
    *out << c.name;
}

class SecondStart : public testing::TestWithParam<QuickStart> {};

// Two quick starts on one catalogue: the second is handed over to the first
// once the first reads its messages, not told that a window does not answer,
// and the first comes to the front once.
TEST_P(SecondStart, IsHandedOverToAHolderThatIsStillStarting) {
    const std::string key = "Tarnwell test quick starts " + GetParam().name;
    const HoldingStart holder(key, GetParam().messagesAfterMilliseconds);
    ASSERT_EQ(holder.Claim(), CatalogueClaim::Granted);

    SingleWindow second(key, NoFile, [] {});
    EXPECT_EQ(second.Claim(), CatalogueClaim::HandedOver);
    EXPECT_EQ(holder.TimesBroughtToFront(), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondStart,
                         testing::Values(QuickStart{.name = "reading_its_messages",
                                                    .messagesAfterMilliseconds = 0},
                                         QuickStart{.name = "reading_them_meanwhile",
                                                    .messagesAfterMilliseconds = 300}));

// A holder that reads no message while a later start waits is told apart.
TEST(SecondStartOnABusyHolder, IsToldItDoesNotAnswer) {
    const HoldingStart holder("Tarnwell test busy holder", 4000);
    ASSERT_EQ(holder.Claim(), CatalogueClaim::Granted);

    SingleWindow second("Tarnwell test busy holder", NoFile, [] {});
    EXPECT_EQ(second.Claim(), CatalogueClaim::Unanswered);
}

// Another catalogue's holder is not the one asked.
TEST(SecondStartOnAnotherCatalogue, IsGrantedItsOwn) {
    const HoldingStart holder("Tarnwell test one catalogue", 0);
    ASSERT_EQ(holder.Claim(), CatalogueClaim::Granted);

    SingleWindow other("Tarnwell test another catalogue", NoFile, [] {});
    EXPECT_EQ(other.Claim(), CatalogueClaim::Granted);
    EXPECT_EQ(holder.TimesBroughtToFront(), 0);
}

} // namespace
