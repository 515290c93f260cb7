/*
 * Finds the X windows that carry the same class as this one and places a new window in a cascade
 * from them. The search goes through the root window's client list, keeps the windows whose class
 * matches and measures them with their frames. Placement works in X's pixels and converts to Qt's
 * just for the final move. With no X connection or no match, the window stays where it is.
 */
#include "platform/qt/other_windows.h"

#include "platform/qt/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace {

// Xcb replies are malloc'd and the caller's to free, so unique_ptr's default delete would not do.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using Owned = std::unique_ptr<Reply, FreeReply>;

// The 1 asks for existing atoms only: a name that no client has registered gives XCB_ATOM_NONE and
// is not created.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The length counts 4-byte units, so at most 16384 bytes come back: 4096 window ids of a client
// list.
Owned<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type) {
    return Owned<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr));
}

// WM_CLASS holds two zero-ended strings, instance and class, so comparing the bytes whole demands
// that both match.
std::string ClassOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply = Property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (reply == nullptr) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

} // namespace

// The windows are told by their class, which names the program, as the
// window manager's own lists group them.
OtherWindows OtherWindowsOfTheProgram(QWidget& window) {
    OtherWindows found;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return found;
    }
    // winId makes the native window if there is none yet, so a window not yet shown has a class to
    // read.
    const auto own = static_cast<xcb_window_t>(window.winId());
    const std::string ownClass = ClassOf(connection, own);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t extentsAtom = Atom(connection, "_NET_FRAME_EXTENTS");
    const auto list =
        Property(connection, root, Atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (ownClass.empty() || list == nullptr || list->format != 32) {
        return found;
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // Format 32 packs an id into 4 bytes: a value of 12 bytes lists 3 windows.
    for (int i = 0; i < xcb_get_property_value_length(list.get()) / 4; ++i) {
        const xcb_window_t other = windows[i];
        if (other == own || ClassOf(connection, other) != ownClass) {
            continue;
        }
        const Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, other), nullptr));
        // The geometry's own position is relative to the parent, which may be the window manager's
        // frame, so the client's origin is translated to the root.
        const Owned<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, other, root, 0, 0), nullptr));
        if (geometry == nullptr || at == nullptr) {
            continue; // gone meanwhile
        }
        const auto extents = Property(connection, other, extentsAtom, XCB_ATOM_CARDINAL);
        if (extents != nullptr && extents->format == 32 &&
            xcb_get_property_value_length(extents.get()) == 16) {
            const auto* sides =
                static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
            found.frameLeft = static_cast<int>(sides[0]);
            found.frameRight = static_cast<int>(sides[1]);
            found.frameTop = static_cast<int>(sides[2]);
            found.frameBottom = static_cast<int>(sides[3]);
        }
        // With sides of 5, 5, 24 and 5, a 400 by 300 client at (105, 124) gives a 410 by 329 frame
        // at (100, 100).
        found.frames.push_back({at->dst_x - found.frameLeft, at->dst_y - found.frameTop,
                                geometry->width + found.frameLeft + found.frameRight,
                                geometry->height + found.frameTop + found.frameBottom});
    }
    return found;
}

// X counts in the display's pixels, Qt in pixels of its scale factor.
void PlaceBesideOtherWindows(QWidget& window) {
    const OtherWindows others = OtherWindowsOfTheProgram(window);
    const QScreen* screen = OpeningScreen();
    if (others.frames.empty() || screen == nullptr) {
        return;
    }
    const qreal ratio = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    const ScreenRect workArea{
        static_cast<int>(area.left() * ratio), static_cast<int>(area.top() * ratio),
        static_cast<int>(area.width() * ratio), static_cast<int>(area.height() * ratio)};
    // The sides are in X's pixels already: at a ratio of 2, a window 400 wide with sides of 5 and
    // 5 takes 810.
    const int width =
        static_cast<int>(window.width() * ratio) + others.frameLeft + others.frameRight;
    const int height =
        static_cast<int>(window.height() * ratio) + others.frameTop + others.frameBottom;
    const std::optional<ScreenRect> frame = CascadedFrame(
        others.frames, width, height, workArea, others.frameTop > 0 ? others.frameTop : 24);
    if (frame) {
        // Qt puts the window's inside where it is told, and the frame round it.
        window.move(static_cast<int>((frame->left + others.frameLeft) / ratio),
                    static_cast<int>((frame->top + others.frameTop) / ratio));
    }
}
