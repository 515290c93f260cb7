#pragma once

#include <functional>
#include <windows.h>

// The banner: a picture in a two-pixel sunken border that works as a link.
// A click made on it (the button goes down and comes up over it) or Space
// while it has the focus follows it; the second press of a double-click is
// no click. It shows the icon pointer, and a focus mark while the keyboard
// is on it. The picture keeps its pixel lettering sharp at every DPI.
class BannerLink {
public:
    // The picture control, made and with its messages taken over by the
    // window, which hands them on here; originalProcedure is the control's
    // own. The banner owns the picture, as stored.
    BannerLink(HWND control, WNDPROC originalProcedure, HBITMAP picture,
               std::function<void()> follow);
    ~BannerLink();
    BannerLink(const BannerLink&) = delete;
    BannerLink& operator=(const BannerLink&) = delete;

    // The picture at its size at dpi, which resizes the control to it.
    void ShowAt(UINT dpi);
    // True when the message was answered, with its result.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void OnMouse(UINT message, LPARAM lParam);
    // Paints the picture, with the focus mark over what was painted while
    // the banner has the focus and the keyboard is in use.
    LRESULT Paint(WPARAM wParam, LPARAM lParam);

    HWND handle_;
    WNDPROC originalProcedure_;
    HBITMAP picture_;                // as stored
    HBITMAP shownPicture_ = nullptr; // at the window's DPI
    std::function<void()> follow_;
    bool spaceDown_ = false; // Space went down while the banner had the focus
};
