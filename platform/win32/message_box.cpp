#include "platform/win32/message_box.h"

#include "platform/shared/long_runs.h"
#include "platform/shared/title_bar.h"
#include "platform/win32/wide_path.h"

#include <algorithm>
#include <commctrl.h>
#include <cwctype>
#include <string>

namespace {

// The program file's own icon, as Explorer shows it: its first one, at
// this size.
HICON ProgramIcon(int size) {
    struct Wanted {
        int size;
        HICON icon;
    } wanted{size, nullptr};
    EnumResourceNamesA(
        nullptr, RT_GROUP_ICON,
        [](HMODULE module, LPCSTR, LPSTR name, LONG_PTR found) -> BOOL {
            auto* wanted = reinterpret_cast<Wanted*>(found);
            wanted->icon = static_cast<HICON>(
                LoadImageA(module, name, IMAGE_ICON, wanted->size, wanted->size, LR_DEFAULTCOLOR));
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&wanted));
    return wanted.icon;
}

NONCLIENTMETRICSW SystemMetrics() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

// A font of the system's selected into the screen's context for as long as
// it lives.
class ScreenFont {
public:
    explicit ScreenFont(const LOGFONTW& font)
        : screen_(GetDC(nullptr)), font_(CreateFontIndirectW(&font)),
          before_(
              SelectObject(screen_, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT))) {}
    ~ScreenFont() {
        SelectObject(screen_, before_);
        if (font_ != nullptr) {
            DeleteObject(font_);
        }
        ReleaseDC(nullptr, screen_);
    }
    ScreenFont(const ScreenFont&) = delete;
    ScreenFont& operator=(const ScreenFont&) = delete;

    HDC Context() const { return screen_; }

private:
    HDC screen_;
    HFONT font_;
    HGDIOBJ before_;
};

// Widens the box to TitleBarWidth for its title in the font of title bars,
// about its middle, its contents moved along to keep theirs.
void WidenForTitle(HWND box) {
    wchar_t title[512] = {};
    const int length = GetWindowTextW(box, title, static_cast<int>(std::size(title)));
    const ScreenFont font(SystemMetrics().lfCaptionFont);
    SIZE text{};
    GetTextExtentPoint32W(font.Context(), title, length, &text);
    TEXTMETRICW metrics{};
    GetTextMetricsW(font.Context(), &metrics);
    RECT frame{};
    GetWindowRect(box, &frame);
    const int more = TitleBarWidth(text.cx, metrics.tmHeight) - (frame.right - frame.left);
    if (more <= 0) {
        return;
    }
    SetWindowPos(box, nullptr, frame.left - more / 2, frame.top, frame.right - frame.left + more,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    EnumChildWindows(
        box,
        [](HWND part, LPARAM by) -> BOOL {
            RECT at{};
            GetWindowRect(part, &at);
            MapWindowPoints(nullptr, GetParent(part), reinterpret_cast<POINT*>(&at), 2);
            SetWindowPos(part, nullptr, at.left + static_cast<int>(by), at.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        },
        more / 2);
}

// The font of a box's text: the system's for boxes, or one of fixed pitch
// at its height.
LOGFONTW BoxFont(bool fixedPitch) {
    LOGFONTW font = SystemMetrics().lfMessageFont;
    if (fixedPitch) {
        font.lfWidth = 0;
        font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        font.lfFaceName[0] = L'\0';
    }
    return font;
}

HFONT FixedPitchFont() {
    const LOGFONTW font = BoxFont(true);
    return CreateFontIndirectW(&font);
}

// Gives the box's text this font, and the box the room its text then takes:
// the text grows to its new size, the box with it about its middle, and the
// buttons below it move along.
void SetTextFont(HWND box, HFONT font) {
    HWND text = GetDlgItem(box, 0xFFFF);
    if (text == nullptr) {
        return;
    }
    const int length = GetWindowTextLengthW(text);
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(text, shown.data(), length + 1);
    HDC context = GetDC(text);
    HGDIOBJ before = SelectObject(context, font);
    RECT needed{};
    DrawTextW(context, shown.c_str(), length, &needed,
              DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
    SelectObject(context, before);
    ReleaseDC(text, context);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    RECT at{};
    GetWindowRect(text, &at);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&at), 2);
    const int wider = std::max(0L, needed.right - (at.right - at.left));
    const int taller = std::max(0L, needed.bottom - (at.bottom - at.top));
    SetWindowPos(text, nullptr, 0, 0, at.right - at.left + wider, at.bottom - at.top + taller,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT frame{};
    GetWindowRect(box, &frame);
    SetWindowPos(box, nullptr, frame.left - wider / 2, frame.top - taller / 2,
                 frame.right - frame.left + wider, frame.bottom - frame.top + taller,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    struct Move {
        HWND text;
        int right;
        int down;
    } move{text, wider / 2, taller};
    EnumChildWindows(
        box,
        [](HWND part, LPARAM by) -> BOOL {
            const auto* move = reinterpret_cast<const Move*>(by);
            if (part != move->text) {
                RECT at{};
                GetWindowRect(part, &at);
                MapWindowPoints(nullptr, GetParent(part), reinterpret_cast<POINT*>(&at), 2);
                SetWindowPos(part, nullptr, at.left + move->right, at.top + move->down, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&move));
}

// Escape, which the dialog manager sends as IDCANCEL, answers No. Windows's
// own box ignores it where it has no Cancel button (Wine's takes it as
// Cancel), so a Yes/No box would otherwise stay open.
LRESULT CALLBACK EscapeAnswersNo(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        return DefSubclassProc(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                               reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, EscapeAnswersNo, id);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

// Fits each box this thread opens while it lives: wide enough for its
// title and, with no window to stand over, with the program's icon; in a
// box with No and no Cancel, Escape answers No.
class BoxFitting {
public:
    BoxFitting(bool withIcon, bool inColumns)
        : icon_(withIcon ? ProgramIcon(GetSystemMetrics(SM_CXICON)) : nullptr),
          smallIcon_(withIcon ? ProgramIcon(GetSystemMetrics(SM_CXSMICON)) : nullptr),
          columnsFont_(inColumns ? FixedPitchFont() : nullptr) {
        Current() = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, LaidOut, nullptr, GetCurrentThreadId());
    }
    ~BoxFitting() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
        }
        Current() = nullptr;
        for (HICON icon : {icon_, smallIcon_}) {
            if (icon != nullptr) {
                DestroyIcon(icon);
            }
        }
        if (columnsFont_ != nullptr) {
            DeleteObject(columnsFont_);
        }
    }
    BoxFitting(const BoxFitting&) = delete;
    BoxFitting& operator=(const BoxFitting&) = delete;

private:
    static BoxFitting*& Current() {
        static thread_local BoxFitting* current = nullptr;
        return current;
    }
    // Once the box has laid itself out, before it is shown.
    static LRESULT CALLBACK LaidOut(int code, WPARAM wParam, LPARAM lParam) {
        BoxFitting* self = Current();
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && self != nullptr && call->message == WM_INITDIALOG) {
            if (self->icon_ != nullptr) {
                SendMessageA(call->hwnd, WM_SETICON, ICON_BIG,
                             reinterpret_cast<LPARAM>(self->icon_));
                SendMessageA(call->hwnd, WM_SETICON, ICON_SMALL,
                             reinterpret_cast<LPARAM>(self->smallIcon_));
            }
            if (self->columnsFont_ != nullptr) {
                SetTextFont(call->hwnd, self->columnsFont_);
            }
            WidenForTitle(call->hwnd);
            if (GetDlgItem(call->hwnd, IDNO) != nullptr &&
                GetDlgItem(call->hwnd, IDCANCEL) == nullptr) {
                SetWindowSubclass(call->hwnd, EscapeAnswersNo, 0, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HICON icon_;
    HICON smallIcon_;
    HFONT columnsFont_; // for a text laid out in columns with blanks
    HHOOK hook_ = nullptr;
};

// U+2011, a hyphen that never ends a line.
constexpr wchar_t NonBreakingHyphen = L'\u2011';

// A hyphen between two letters ("read-only") held to its word, where the
// font has the character to show for it.
std::wstring WithHyphensHeld(std::wstring text, HDC font) {
    WORD glyph = 0xFFFF;
    GetGlyphIndicesW(font, &NonBreakingHyphen, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    if (glyph == 0xFFFF) {
        return text;
    }
    for (std::size_t at = 1; at + 1 < text.size(); ++at) {
        if (text[at] == L'-' && std::iswalpha(text[at - 1]) && std::iswalpha(text[at + 1])) {
            text[at] = NonBreakingHyphen;
        }
    }
    return text;
}

// The text of a box, with what would make it wider than the screen broken
// into lines: as many characters to a line as take half the screen's width
// in the font it is shown in, on the screen the box opens on.
std::wstring BoxText(HWND over, const std::string& text, const LOGFONTW& shownIn) {
    const ScreenFont font(shownIn);
    TEXTMETRICW textMetrics{};
    GetTextMetricsW(font.Context(), &textMetrics);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(over, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const long width = monitor.rcWork.right - monitor.rcWork.left;
    const long perCharacter = textMetrics.tmAveCharWidth > 0 ? textMetrics.tmAveCharWidth : 8;
    return WithHyphensHeld(WithLongRunsBroken(Wide(text), static_cast<std::size_t>(std::max(
                                                              20L, width / 2 / perCharacter))),
                           font.Context());
}

} // namespace

// A box shown before the window is on the screen (a start-up problem) has
// no window to stand over: Windows puts it in the middle of the screen the
// window opens on.
int ShowBox(HWND owner, const std::string& text, const std::string& title, UINT type,
            bool inColumns) {
    const BoxFitting fitting(owner == nullptr, inColumns);
    return MessageBoxW(owner, BoxText(owner, text, BoxFont(inColumns)).c_str(), Wide(title).c_str(),
                       type);
}
