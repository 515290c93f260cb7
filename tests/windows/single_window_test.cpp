#include "platform/win32/single_window.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <windows.h>

namespace {

constexpr const char* HolderClass = "TarnwellTestHolder";
std::atomic<UINT> activation{0};

// Answers the activation message as the program's window does.
LRESULT CALLBACK HolderWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == activation && message != 0) {
        return SingleWindow::BroughtToFront;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The start that holds the catalogue, making its window after a while, as a
// start still reading its catalogue does.
class HoldingStart {
public:
    explicit HoldingStart(DWORD windowAfterMilliseconds)
        : thread_([this, windowAfterMilliseconds] { Run(windowAfterMilliseconds); }) {}
    ~HoldingStart() {
        stop_ = true;
        thread_.join();
    }
    HoldingStart(const HoldingStart&) = delete;
    HoldingStart& operator=(const HoldingStart&) = delete;

private:
    void Run(DWORD windowAfterMilliseconds) {
        Sleep(windowAfterMilliseconds);
        HWND window = CreateWindowExA(0, HolderClass, "Holder", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        while (!stop_) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
        }
        DestroyWindow(window);
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct QuickStart {
    std::string name;
    DWORD windowAfterMilliseconds; // from the holder's claim to its window
};

void PrintTo(const QuickStart& c, std::ostream* out) {
    *out << c.name;
}

class SecondStart : public testing::TestWithParam<QuickStart> {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA holder{};
        holder.lpfnWndProc = HolderWindow;
        holder.hInstance = GetModuleHandleA(nullptr);
        holder.lpszClassName = HolderClass;
        RegisterClassA(&holder);
    }
};

// Two quick starts on one catalogue: the second is handed over to the first
// once its window is there, not told that a window does not answer.
TEST_P(SecondStart, IsHandedOverToAHolderThatIsStillMakingItsWindow) {
    const std::string key = "Tarnwell test quick starts " + GetParam().name;
    SingleWindow first;
    const auto noFile = [] { return std::string(); };
    ASSERT_EQ(first.Claim(key, noFile, HolderClass), CatalogueClaim::Granted);
    activation = first.ActivationMessage();
    HoldingStart holder(GetParam().windowAfterMilliseconds);

    SingleWindow second;
    EXPECT_EQ(second.Claim(key, noFile, HolderClass), CatalogueClaim::HandedOver);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SecondStart,
    testing::Values(QuickStart{.name = "window_made_at_once", .windowAfterMilliseconds = 0},
                    QuickStart{.name = "window_made_meanwhile", .windowAfterMilliseconds = 300}));

} // namespace
