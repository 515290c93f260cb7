#pragma once

#include <functional>
#include <string>
#include <vector>

// Which handler answers which event of which control. The runtime looks up
// the events it sees here and calls the handler; events not listed are not
// handled at all.

enum class WindowEvent {
    Load,        // once, after the window exists and before it is first shown
    Click,       // a button pressed, a picture clicked
    DoubleClick, // a double-click anywhere inside a list
    PointerMove, // the pointer moved over the control's own surface
    // The window's close box, or the desktop's own command to close it. The
    // window stays, unless its handler ends the program; with no handler,
    // the program ends at once.
    CloseRequest,
    Activate,   // the window became the active one
    FileChange, // the file the window watches changed (DesktopRuntime::WatchFile)
    // Files dropped on the window from a file manager, which the runtime's
    // DroppedFiles names while the handler runs. Not delivered while a
    // prompt or a box is open.
    FilesDropped,
};

struct EventBinding {
    std::string control; // a control's name, or the window's own name
    WindowEvent event;
    std::function<void()> handler;
};

using EventTable = std::vector<EventBinding>;

// Whether a handler is bound to this event of this control.
inline bool Handles(const EventTable& events, const std::string& control, WindowEvent event) {
    for (const EventBinding& binding : events) {
        if (binding.control == control && binding.event == event) {
            return true;
        }
    }
    return false;
}

// Runs the handlers bound to this event of this control, if any.
inline void FireEvent(const EventTable& events, const std::string& control, WindowEvent event) {
    for (const EventBinding& binding : events) {
        if (binding.control == control && binding.event == event) {
            binding.handler();
        }
    }
}
