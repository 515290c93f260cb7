#include "platform/win32/banner_link.h"

#include "platform/shared/twips.h"

#include <utility>
#include <windowsx.h>

namespace {

// The picture grown pixel by pixel (no blending, so that its lettering
// stays sharp) to its size at dpi; at the standard DPI, itself.
HBITMAP PictureAt(HBITMAP picture, UINT dpi) {
    if (dpi == StandardDotsPerInch) {
        return picture;
    }
    BITMAP size{};
    GetObjectA(picture, sizeof size, &size);
    const int width = MulDiv(size.bmWidth, static_cast<int>(dpi), StandardDotsPerInch);
    const int height = MulDiv(size.bmHeight, static_cast<int>(dpi), StandardDotsPerInch);
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP grown = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ fromBefore = SelectObject(from, picture);
    HGDIOBJ toBefore = SelectObject(to, grown);
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(from, fromBefore);
    SelectObject(to, toBefore);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return grown;
}

// The icon pointer, a small square inside a square, where the system still
// has it; the pointing hand of links elsewhere.
HCURSOR BannerPointer() {
    static const HCURSOR pointer = [] {
        HCURSOR icon = LoadCursorA(nullptr, IDC_ICON);
        return icon != nullptr ? icon : LoadCursorA(nullptr, IDC_HAND);
    }();
    return pointer;
}

} // namespace

BannerLink::BannerLink(HWND control, WNDPROC originalProcedure, HBITMAP picture,
                       std::function<void()> follow)
    : handle_(control), originalProcedure_(originalProcedure), picture_(picture),
      follow_(std::move(follow)) {}

BannerLink::~BannerLink() {
    if (shownPicture_ != nullptr && shownPicture_ != picture_) {
        DeleteObject(shownPicture_); // a grown copy
    }
    DeleteObject(picture_);
}

void BannerLink::ShowAt(UINT dpi) {
    HBITMAP shown = PictureAt(picture_, dpi);
    SendMessageA(handle_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
    if (shownPicture_ != nullptr && shownPicture_ != picture_) {
        DeleteObject(shownPicture_);
    }
    shownPicture_ = shown;
}

bool BannerLink::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(BannerPointer());
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        OnMouse(message, lParam);
        return true;
    case WM_KEYDOWN:
        if (wParam != VK_SPACE) {
            return false;
        }
        if ((lParam & (1 << 30)) == 0) { // not the repeat of a key held down
            spaceDown_ = true;
        }
        return true;
    case WM_KEYUP:
        if (wParam != VK_SPACE) {
            return false;
        }
        if (spaceDown_) {
            spaceDown_ = false;
            follow_();
        }
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        spaceDown_ = false;
        [[fallthrough]];
    case WM_UPDATEUISTATE:
        InvalidateRect(handle_, nullptr, FALSE); // the focus mark comes or goes
        return false;
    case WM_PAINT:
        result = Paint(wParam, lParam);
        return true;
    default:
        return false;
    }
}

void BannerLink::OnMouse(UINT message, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(handle_); // the release comes here wherever it is made
        break;
    case WM_LBUTTONUP: {
        if (GetCapture() != handle_) {
            break; // the press was not made here, or was taken away
        }
        ReleaseCapture();
        RECT surface;
        GetClientRect(handle_, &surface);
        if (PtInRect(&surface, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
            follow_();
        }
        break;
    }
    default: // the second press of a double-click
        break;
    }
}

LRESULT BannerLink::Paint(WPARAM wParam, LPARAM lParam) {
    // The mark is drawn inverted over the picture, so only over the part the
    // picture itself painted anew.
    HRGN painted = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(handle_, painted, FALSE);
    const LRESULT result = CallWindowProcW(originalProcedure_, handle_, WM_PAINT, wParam, lParam);
    const bool keyboardInUse = (SendMessageW(handle_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
    if (GetFocus() == handle_ && keyboardInUse) {
        HDC surface = GetDC(handle_);
        SelectClipRgn(surface, painted);
        RECT mark;
        GetClientRect(handle_, &mark);
        DrawFocusRect(surface, &mark);
        ReleaseDC(handle_, surface);
    }
    DeleteObject(painted);
    return result;
}
