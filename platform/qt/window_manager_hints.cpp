#include "platform/qt/window_manager_hints.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, strlen(name), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

// Qt's Tool window type would hide the entry on some desktops, but it also
// stops closing the window from ending the program. The window manager reads
// _NET_WM_STATE when the window is first mapped, so the skip state is set on
// the still unmapped native window; Qt keeps states it does not manage.
void SkipTaskBar(QWidget& window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return; // not on X11: offscreen, or a platform without this state
    }
    xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    xcb_atom_t skip = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE) {
        return;
    }
    auto native = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, state, XCB_ATOM_ATOM, 32, 1,
                        &skip);
    xcb_flush(connection);
}

// Qt asks for a resizing border and the resize function with every title
// bar, whatever the window's size limits; icewm then offers resizing and
// draws the border. The Motif hints say it: flags, functions, decorations,
// input mode, status. Qt writes them only when the window is made.
void OfferNoResizing(QWidget& window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    xcb_atom_t hints = InternAtom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) {
        return;
    }
    constexpr std::uint32_t Functions = 1U << 0U, Decorations = 1U << 1U;
    constexpr std::uint32_t MoveFunction = 1U << 2U, CloseFunction = 1U << 5U;
    constexpr std::uint32_t Border = 1U << 1U, Title = 1U << 3U, Menu = 1U << 4U;
    const std::uint32_t motif[5] = {Functions | Decorations, MoveFunction | CloseFunction,
                                    Border | Title | Menu, 0, 0};
    auto native = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, hints, hints, 32, 5, motif);
    xcb_flush(connection);
}
