#pragma once

#include "platform/shared/in_front_once.h"

#include <windows.h>

// While it lives, keeps the box or prompt this thread opens in front of the
// other program the user is in, when asked to: one opened behind that
// program (window managers give a new box no focus while the user works in
// another program), or put behind it before its first key or click (the
// window of the program just started), comes back above it once, asks to
// be the active window, and asks for the user's attention until it is.
class KeptInFront {
public:
    explicit KeptInFront(bool wanted);
    ~KeptInFront();
    KeptInFront(const KeptInFront&) = delete;
    KeptInFront& operator=(const KeptInFront&) = delete;

private:
    static KeptInFront*& Current();
    static LRESULT CALLBACK Opened(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK Input(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BoxMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);

    HHOOK opened_ = nullptr;
    HHOOK input_ = nullptr;
    HWND box_ = nullptr;
    InFrontOnce once_;
};
