#include "platform/win32/kept_in_front.h"

#include <commctrl.h>
#include <initializer_list>

namespace {

// Posted to the box once it is on the screen, and once it lost the
// activation.
UINT ShownMessage() {
    static const UINT message = RegisterWindowMessageW(L"TarnwellBoxShown");
    return message;
}
UINT LeftMessage() {
    static const UINT message = RegisterWindowMessageW(L"TarnwellBoxLeft");
    return message;
}

// The come-back's second raise, this long after the first.
constexpr UINT_PTR AgainTimer = 0x5446;
constexpr UINT AgainAfterMilliseconds = 300;

bool IsInputMessage(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

// Above every other window and asked to be the active one; calling for
// attention until it is, when told it is not (under Wine a box is the
// active window to Windows as soon as it shows, whatever the window manager
// made of it).
void BringForward(HWND box, bool callForAttention) {
    // Wine asks the window manager for a raise only when its own order
    // changes, which it does not for a box already above this program's
    // windows; made topmost and back, it is raised wherever it was. (Wine 8
    // leaves the window manager's "above" state on until the box closes.)
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(box, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (callForAttention) {
        FLASHWINFO flash{};
        flash.cbSize = sizeof flash;
        flash.hwnd = box;
        flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
        FlashWindowEx(&flash);
    }
    SetForegroundWindow(box);
}

} // namespace

KeptInFront::KeptInFront(bool wanted) {
    if (!wanted) {
        return;
    }
    Current() = this;
    opened_ = SetWindowsHookExW(WH_CALLWNDPROCRET, Opened, nullptr, GetCurrentThreadId());
    input_ = SetWindowsHookExW(WH_MSGFILTER, Input, nullptr, GetCurrentThreadId());
}

KeptInFront::~KeptInFront() {
    for (HHOOK hook : {opened_, input_}) {
        if (hook != nullptr) {
            UnhookWindowsHookEx(hook);
        }
    }
    if (box_ != nullptr && IsWindow(box_)) {
        RemoveWindowSubclass(box_, BoxMessage, 0);
    }
    if (Current() == this) {
        Current() = nullptr;
    }
}

KeptInFront*& KeptInFront::Current() {
    static thread_local KeptInFront* current = nullptr;
    return current;
}

// The first dialog this thread lays out is the box or prompt kept in front.
LRESULT CALLBACK KeptInFront::Opened(int code, WPARAM wParam, LPARAM lParam) {
    KeptInFront* self = Current();
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && self != nullptr && self->box_ == nullptr &&
        call->message == WM_INITDIALOG) {
        self->box_ = call->hwnd;
        SetWindowSubclass(call->hwnd, BoxMessage, 0, reinterpret_cast<DWORD_PTR>(self));
        if (IsWindowVisible(call->hwnd)) { // a message box shows itself at once
            PostMessageW(call->hwnd, ShownMessage(), 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A key or a click on the box or its buttons, in the box's own message loop.
LRESULT CALLBACK KeptInFront::Input(int code, WPARAM wParam, LPARAM lParam) {
    KeptInFront* self = Current();
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && self != nullptr && self->box_ != nullptr &&
        IsInputMessage(message->message) &&
        (message->hwnd == self->box_ || IsChild(self->box_, message->hwnd))) {
        self->once_.Answered();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeptInFront::BoxMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data) {
    auto* self = reinterpret_cast<KeptInFront*>(data);
    if (message == ShownMessage()) {
        // A window manager may have put it behind the program the user is in.
        BringForward(box, GetForegroundWindow() != box);
        return 0;
    }
    if (message == LeftMessage()) {
        if (self->once_.ComesBack()) {
            BringForward(box, true);
            // The program that took the activation may map its window after
            // the box's raise has reached the window manager.
            SetTimer(box, AgainTimer, AgainAfterMilliseconds, nullptr);
        }
        return 0;
    }
    if (message == WM_TIMER && wParam == AgainTimer) {
        KillTimer(box, AgainTimer);
        BringForward(box, GetForegroundWindow() != box);
        return 0;
    }
    // Once it is on the screen (a dialog is shown only when its loop first
    // waits), and once the activation has moved on.
    if (message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) != 0) {
        PostMessageW(box, ShownMessage(), 0, 0);
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
        PostMessageW(box, LeftMessage(), 0, 0);
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, BoxMessage, id);
        self->box_ = nullptr;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}
